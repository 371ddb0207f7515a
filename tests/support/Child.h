#pragma once

// A program a test starts (the program under test, a private X server or
// JACK server). It is stopped by its process id when the object goes, so a
// failed check never leaves it running; it also dies with the test (the
// kernel sends it SIGKILL when the test ends).

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vellmark::test
{

class Child
{
public:
    struct Options
    {
        std::vector<std::string> arguments;   // the program first
        std::vector<std::string> environment; // the whole environment, "NAME=value"
        std::string logFile;                  // stdout and stderr go here
        std::optional<int> passedFd;          // handed to the program as descriptor 3
    };

    explicit Child (const Options& options);
    ~Child();

    Child (const Child&) = delete;
    Child& operator= (const Child&) = delete;

    pid_t pid() const { return id; }
    bool running();

    // Waits for the program to end by itself; false when it still runs.
    bool waitForExit (std::chrono::milliseconds timeout);

    // The exit code once it has ended (-1 when a signal ended it).
    int exitCode() const { return code; }

    // SIGTERM, then SIGKILL when it does not end within a few seconds.
    void stop();

private:
    bool reap (bool block);

    pid_t id = -1;
    int code = -1;
};

// The test's environment with the given "NAME=value" entries replacing or
// adding to it.
std::vector<std::string> environmentWith (const std::vector<std::string>& overrides);

} // namespace vellmark::test
