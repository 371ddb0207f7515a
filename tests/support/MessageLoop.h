#pragma once

// Runs JUCE's message loop for tests that wait on windows and timers.

#include <juce_events/juce_events.h>

namespace vellmark::test
{

inline void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop in short steps until `done` or the time is up.
template <typename Condition>
bool runUntil (Condition done, int milliseconds)
{
    for (int waited = 0; ! done() && waited < milliseconds; waited += 10)
        runFor (10);
    return done();
}

} // namespace vellmark::test
