#include "tests/e2e/Session.h"

#include <jack/jack.h>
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

// libjack reports every failed connection on stderr; while the runner waits
// for its server to come up those are expected.
std::atomic<bool> quietJack { false };

void reportJackError (const char* message)
{
    if (! quietJack)
        std::fprintf (stderr, "JACK: %s\n", message);
}

} // namespace

Session::Session (const fs::path& folder)
    : workFolder (folder), homeFolder (folder / "home")
{
    fs::remove_all (homeFolder);
    fs::create_directories (homeFolder / ".config");
    xvfb = std::make_unique<test::PrivateDisplay> (folder / "xvfb.log");
    startJack();
}

Session::~Session()
{
    jackd.reset();
    xvfb.reset();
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
                              "DISPLAY=" + xvfb->name(),
                              "JACK_DEFAULT_SERVER=" + serverName });
}

} // namespace vellmark::e2e
