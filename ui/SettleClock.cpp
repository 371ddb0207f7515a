/*
 * Serves a SettleClock from the message loop: a one-shot timer holds the delayed call, an
 * asynchronous update the resumed one, and a newer request replaces either.
 */
#include "ui/SettleClock.h"

#include <utility>

namespace vellui
{

juce::uint32 MessageLoopClock::now() const
{
    return juce::Time::getMillisecondCounter();
}

void MessageLoopClock::callAfter (int ms, std::function<void()> call)
{
    due = std::move (call);
    // A zero delay still waits a tick.
    startTimer (juce::jmax (1, ms));
}

void MessageLoopClock::callWhenLoopResumes (std::function<void()> call)
{
    resumed = std::move (call);
    triggerAsyncUpdate();
}

void MessageLoopClock::timerCallback()
{
    stopTimer();

    if (auto call = std::exchange (due, {})) // the call may ask for the next
        call();
}

void MessageLoopClock::handleAsyncUpdate()
{
    if (auto call = std::exchange (resumed, {}))
        call();
}

} // namespace vellui
