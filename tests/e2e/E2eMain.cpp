// The end-to-end test of one program:
//     vellmark_e2e <program> <executable> <folder> [unreadable-state]
//
// Starts a private X display, a private JACK server and the program in a
// private home, plays and records through a JACK test client, clicks into the
// window, takes pictures into <folder>, restarts the program and checks its
// state came back. With "unreadable-state" it starts the program from saved
// states it cannot read instead.

#include "tests/e2e/Scenarios.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <memory>
#include <string>

int main (int argc, char** argv)
{
    using namespace vellmark::e2e;

    const bool unreadableState = argc == 5 && std::string (argv[4]) == "unreadable-state";
    if ((argc != 4 && ! unreadableState) || findProgram (argv[1]) == nullptr)
    {
        std::cerr << "usage: vellmark_e2e drive|spring|sweep|echo|pulse|drums <executable> <folder> [unreadable-state]\n";
        return 2;
    }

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
