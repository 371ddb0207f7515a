#include "tests/support/PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace vellmark::test
{

namespace
{
namespace fs = std::filesystem;

// Display numbers a test may take: well above the usual ones.
constexpr int firstDisplay = 150;
constexpr int lastDisplay = 399;

bool displayTaken (int number)
{
    return fs::exists ("/tmp/.X" + std::to_string (number) + "-lock")
        || fs::exists ("/tmp/.X11-unix/X" + std::to_string (number));
}

// Reads the display number Xvfb writes once it accepts clients; empty when
// it ends first.
std::string readReadyLine (int fd, std::chrono::milliseconds timeout)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd p { fd, POLLIN, 0 };
        if (::poll (&p, 1, (int) left.count()) <= 0)
            return {};
        char c = 0;
        if (::read (fd, &c, 1) != 1)
            return {};
        if (c == '\n')
            return text;
        text += c;
    }
}
} // namespace

PrivateDisplay::PrivateDisplay (const fs::path& logFile, int width, int height)
{
    for (int number = firstDisplay; number <= lastDisplay; ++number)
    {
        if (displayTaken (number))
            continue;

        int ready[2];
        if (::pipe2 (ready, O_CLOEXEC) != 0)
            throw std::runtime_error ("pipe failed");

        // -noreset keeps atoms interned by one client alive after it goes.
        auto child = std::make_unique<Child> (Child::Options {
            { "/usr/bin/Xvfb", ":" + std::to_string (number), "-screen", "0",
              std::to_string (width) + "x" + std::to_string (height) + "x24",
              "-noreset", "-nolisten", "tcp", "-displayfd", "3" },
            environmentWith ({}),
            logFile.string(),
            ready[1] });
        ::close (ready[1]);

        const auto line = readReadyLine (ready[0], std::chrono::seconds (15));
        ::close (ready[0]);

        if (line == std::to_string (number))
        {
            xvfb = std::move (child);
            displayName = ":" + line;
            return;
        }
        // Taken by someone else in the meantime, or failed: try the next one.
    }
    throw std::runtime_error ("no free display number for Xvfb");
}

} // namespace vellmark::test
