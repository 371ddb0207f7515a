#pragma once

// What one end-to-end run stands on: a private X display (Xvfb), a private
// JACK server with the dummy backend, and a private home folder, so nothing on
// the machine is disturbed and nothing of the user's is read. Everything it
// starts is stopped when it goes.

#include "tests/e2e/Child.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vellmark::e2e
{

class Session
{
public:
    static constexpr int sampleRate = 48000;
    static constexpr int blockSize = 512;

    // `folder` receives the logs and the home folder.
    explicit Session (const std::filesystem::path& folder);
    ~Session();

    const std::string& display() const { return displayName; }
    const std::string& jackServer() const { return serverName; }
    const std::filesystem::path& home() const { return homeFolder; }
    const std::filesystem::path& folder() const { return workFolder; }

    // The environment a program under test runs in.
    std::vector<std::string> programEnvironment() const;

private:
    void startDisplay();
    void startJack();

    std::filesystem::path workFolder, homeFolder;
    std::string displayName, serverName;
    std::unique_ptr<Child> xvfb, jackd;
};

} // namespace vellmark::e2e
