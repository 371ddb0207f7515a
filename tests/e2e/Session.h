#pragma once

// What one end-to-end run stands on: a private X display (Xvfb), a private
// JACK server with the dummy backend, and a private home folder, so nothing on
// the machine is disturbed and nothing of the user's is read. Everything it
// starts is stopped when it goes.

#include "tests/support/Child.h"
#include "tests/support/PrivateDisplay.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vellmark::e2e
{

using test::Child;
using test::environmentWith;

// The screen a session's display shows: its size in device pixels, and the
// display scale JUCE gives the programs. A scale other than 1 needs what the
// README's "Display scale 2" names: the desktop's work area published on the
// root window, and an XSettings daemon (xsettingsd) that asks for the scale.
struct ScreenSetup
{
    int width = 1280;
    int height = 1024;
    int scale = 1;
};

class Session
{
public:
    static constexpr int sampleRate = 48000;
    static constexpr int blockSize = 512;

    // `folder` receives the logs and the home folder.
    explicit Session (const std::filesystem::path& folder, ScreenSetup screen = {});
    ~Session();

    const std::string& display() const { return xvfb->name(); }
    const std::string& jackServer() const { return serverName; }
    const std::filesystem::path& home() const { return homeFolder; }
    const std::filesystem::path& folder() const { return workFolder; }

    // The environment a program under test runs in.
    std::vector<std::string> programEnvironment() const;

private:
    void startJack();
    void askForScale (const ScreenSetup& screen);

    std::filesystem::path workFolder, homeFolder;
    std::string serverName;
    std::unique_ptr<test::PrivateDisplay> xvfb;
    std::unique_ptr<Child> xsettings;
    std::unique_ptr<Child> jackd;
};

} // namespace vellmark::e2e
