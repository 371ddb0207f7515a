#pragma once

// The time a kept drawing's settling is counted in, and the two calls back it
// waits for: one a while from now, and one when the message loop goes on
// after the paint in hand. Each drawing has a clock of its own.
//
// On the message loop a clock is JUCE's millisecond counter, a timer and an
// asynchronous update; a test can put a clock in its place that it steps
// itself.

#include <juce_events/juce_events.h>

#include <functional>

namespace vellui
{

class SettleClock
{
public:
    virtual ~SettleClock() = default;

    // Milliseconds since some start; the count wraps round.
    virtual juce::uint32 now() const = 0;

    // Calls `call` once, `ms` from now, in place of any call still waiting.
    virtual void callAfter (int ms, std::function<void()> call) = 0;

    // Calls `call` once the message loop goes on after what it is doing now
    // (painting the window, say), in place of any call still waiting.
    virtual void callWhenLoopResumes (std::function<void()> call) = 0;
};

// The clock of the message loop.
class MessageLoopClock final : public SettleClock,
                               private juce::Timer,
                               private juce::AsyncUpdater
{
public:
    juce::uint32 now() const override;
    void callAfter (int ms, std::function<void()> call) override;
    void callWhenLoopResumes (std::function<void()> call) override;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;

    std::function<void()> due, resumed;
};

} // namespace vellui
