/*
 * Sets up the private world of one end-to-end run: a fresh home folder, an Xvfb display, for a
 * scale other than 1 a published work area and an xsettingsd daemon, and a JACK server on the
 * dummy backend. The constructor runs these steps in that order, and the scale and JACK steps poll
 * for up to 15 seconds until their service can be used, throwing if it never can. The destructor
 * stops the services in the reverse order. programEnvironment then gives each program under test
 * the display, home folder and server name this session chose.
 */
#include "tests/e2e/Session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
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

// Installed as libjack's error and info handler; it drops messages only while quietJack is set,
// which startJack does just for its probing loop.
void reportJackError (const char* message)
{
    if (! quietJack)
        std::fprintf (stderr, "JACK: %s\n", message);
}

} // namespace

Session::Session (const fs::path& folder, ScreenSetup screen)
    : workFolder (folder), homeFolder (folder / "home")
{
    // Removing the old home folder first keeps settings left by an earlier run in the same folder
    // out of this one.
    fs::remove_all (homeFolder);
    fs::create_directories (homeFolder / ".config");
    xvfb = std::make_unique<test::PrivateDisplay> (folder / "xvfb.log", screen.width, screen.height);
    // Scale 1 needs neither the work area nor xsettingsd, so they are set up only for other
    // scales.
    if (screen.scale != 1)
        askForScale (screen);
    startJack();
}

// Stopped in the reverse order of starting: JACK first, then xsettingsd, which was started on the
// display, and the display last.
Session::~Session()
{
    jackd.reset();
    xsettings.reset();
    xvfb.reset();
}

void Session::askForScale (const ScreenSetup& screen)
{
    auto* display = XOpenDisplay (xvfb->name().c_str());
    if (display == nullptr)
        throw std::runtime_error ("cannot open display " + xvfb->name());

    // The whole screen is the desktop's work area, as a window manager
    // would publish it.
    const long workArea[] { 0, 0, screen.width, screen.height };
    // Format 32 with 4 items: Xlib takes 32-bit property data from the client as an array of long,
    // which is why workArea holds longs.
    XChangeProperty (display, DefaultRootWindow (display), XInternAtom (display, "_NET_WORKAREA", False), XA_CARDINAL,
                     32, PropModeReplace, reinterpret_cast<const unsigned char*> (workArea), 4);
    // Makes sure the server has the property before xsettingsd and any program start.
    XSync (display, False);

    const auto config = workFolder / "xsettingsd.conf";
    std::ofstream (config) << "Gdk/WindowScalingFactor " << screen.scale << "\n";
    xsettings = std::make_unique<Child> (Child::Options {
        { "/usr/bin/xsettingsd", "-c", config.string() },
        environmentWith ({ "DISPLAY=" + xvfb->name() }),
        (workFolder / "xsettingsd.log").string(),
        {} });

    // Ready once it owns the screen's settings: JUCE looks for them only when
    // a program starts.
    const auto owner = XInternAtom (display, "_XSETTINGS_S0", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
    // The loop also stops if xsettingsd exits, so a daemon that fails throws at once instead of
    // after 15 seconds.
    while (XGetSelectionOwner (display, owner) == None && xsettings->running()
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const bool ready = XGetSelectionOwner (display, owner) != None;
    XCloseDisplay (display);

    if (! ready)
        throw std::runtime_error ("xsettingsd did not take the display's settings (see xsettingsd.log)");
}

void Session::startJack()
{
    // The process id keeps the servers of runners on the same machine apart; pid 4242 gives
    // "vellmark-e2e-4242".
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
    // Set only after the handlers are installed, so the probes' failures below are silenced.
    quietJack = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
    while (std::chrono::steady_clock::now() < deadline && jackd->running())
    {
        jack_status_t status {};
        // JackNoStartServer keeps the probe from starting a server of its own; a null result just
        // means the server is not up yet, so the loop tries again.
        if (auto* probe = jack_client_open ("probe", (jack_options_t) (JackNoStartServer | JackServerName),
                                            &status, serverName.c_str()))
        {
            jack_client_close (probe);
            // Cleared on both ways out, so later JACK errors in the run are printed again.
            quietJack = false;
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    quietJack = false;
    throw std::runtime_error ("the JACK server did not start (see jackd.log)");
}

// JACK_DEFAULT_SERVER makes a program's JACK client use this session's server without naming it.
std::vector<std::string> Session::programEnvironment() const
{
    return environmentWith ({ "HOME=" + homeFolder.string(),
                              "DISPLAY=" + xvfb->name(),
                              "JACK_DEFAULT_SERVER=" + serverName });
}

} // namespace vellmark::e2e
