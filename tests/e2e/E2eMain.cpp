// The end-to-end test of one program:
//     vellmark_e2e <program> <executable> <folder> [unreadable-state|window-on-screen]
//
// Starts a private X display, a private JACK server and the program in a
// private home, plays and records through a JACK test client, clicks into the
// window, takes pictures into <folder>, restarts the program and checks its
// state came back. With "unreadable-state" it starts the program from saved
// states it cannot read instead; with "window-on-screen" it resizes the
// window to its screen's edge and opens it on a screen too small for it.

#include "tests/e2e/Scenarios.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <memory>
#include <string>

int main (int argc, char** argv)
{
    using namespace vellmark::e2e;

    const std::string mode = argc == 5 ? argv[4] : "";
    if (argc < 4 || argc > 5 || (argc == 5 && mode != "unreadable-state" && mode != "window-on-screen")
        || findProgram (argv[1]) == nullptr)
    {
        std::cerr << "usage: vellmark_e2e drive|spring|sweep|echo|pulse|drums <executable> <folder>"
                     " [unreadable-state|window-on-screen]\n";
        return 2;
    }

    if (mode == "window-on-screen")
    {
        try
        {
            const int code = runWindowOnScreenScenario (*findProgram (argv[1]), argv[2], argv[3]);
            std::cout << "[" << argv[1] << "] " << (code == 0 ? "passed" : "FAILED") << std::endl;
            return code;
        }
        catch (const std::exception& e)
        {
            std::cout << "[" << argv[1] << "] FAILED: " << e.what() << std::endl;
            return 1;
        }
    }
    const bool unreadableState = mode == "unreadable-state";

    std::unique_ptr<Run> run;
    try
    {
        run = std::make_unique<Run> (*findProgram (argv[1]), argv[2], argv[3]);
    }
    catch (const std::exception& e)
    {
        std::cout << "[" << argv[1] << "] FAILED: " << e.what() << std::endl;
        return 1;
    }

    int code = 1;
    try
    {
        code = unreadableState ? runUnreadableStateScenario (*run) : runScenario (*run);
    }
    catch (const std::exception& e)
    {
        run->fail (e.what());
    }

    run->note (code == 0 ? "passed" : "FAILED");
    return code;
}
