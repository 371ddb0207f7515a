#include "tests/e2e/Session.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace vellmark::e2e
{

namespace
{
namespace fs = std::filesystem;

// Display numbers the runner may take: well above the usual ones.
constexpr int firstDisplay = 150;
constexpr int lastDisplay = 399;

// libjack reports every failed connection on stderr; while the runner waits
// for its server to come up those are expected.
std::atomic<bool> quietJack { false };

void reportJackError (const char* message)
{
    if (! quietJack)
        std::fprintf (stderr, "JACK: %s\n", message);
}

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

Session::Session (const fs::path& folder)
    : workFolder (folder), homeFolder (folder / "home")
{
    fs::remove_all (homeFolder);
    fs::create_directories (homeFolder / ".config");
    startDisplay();
    startJack();
}

Session::~Session()
{
    jackd.reset();
    xvfb.reset();
}

void Session::startDisplay()
{
    for (int number = firstDisplay; number <= lastDisplay; ++number)
    {
        if (displayTaken (number))
            continue;

        int ready[2];
        if (::pipe2 (ready, O_CLOEXEC) != 0)
            throw std::runtime_error ("pipe failed");

        // -noreset keeps the atoms the runner interns alive between clients.
        auto child = std::make_unique<Child> (Child::Options {
            { "/usr/bin/Xvfb", ":" + std::to_string (number), "-screen", "0", "1280x1024x24",
              "-noreset", "-nolisten", "tcp", "-displayfd", "3" },
            environmentWith ({}),
            (workFolder / "xvfb.log").string(),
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

void Session::startJack()
{
    serverName = "vellmark-e2e-" + std::to_string (::getpid());

    jackd = std::make_unique<Child> (Child::Options {
        { "/usr/bin/jackd", "-n", serverName, "--no-realtime",
          "-d", "dummy", "-r", std::to_string (sampleRate), "-p", std::to_string (blockSize) },
        environmentWith ({}),
        (workFolder / "jackd.log").string(),
        {} });

    // Ready when a client can connect.
    jack_set_error_function (reportJackError);
    jack_set_info_function (reportJackError);
    quietJack = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
    while (std::chrono::steady_clock::now() < deadline && jackd->running())
    {
        jack_status_t status {};
        if (auto* probe = jack_client_open ("probe", (jack_options_t) (JackNoStartServer | JackServerName),
                                            &status, serverName.c_str()))
        {
            jack_client_close (probe);
            quietJack = false;
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    quietJack = false;
    throw std::runtime_error ("the JACK server did not start (see jackd.log)");
}

std::vector<std::string> Session::programEnvironment() const
{
    return environmentWith ({ "HOME=" + homeFolder.string(),
                              "DISPLAY=" + displayName,
                              "JACK_DEFAULT_SERVER=" + serverName });
}

} // namespace vellmark::e2e
