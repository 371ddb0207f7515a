// Needs a real X display: the test starts its own Xvfb before JUCE opens it.

#include "ui/QueuedInput.h"

#include "tests/support/DisplayEnvironment.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/XTestClick.h"
#include "tests/support/XlibQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
// Set up before JUCE first looks for a display.
[[maybe_unused]] const bool privateDisplay = vellmark::test::usePrivateDisplay ("vellmark-queued-input-xvfb.log");

struct Target : juce::Component
{
    int presses = 0;

    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

// What every editor's 33 ms timer does first.
struct EditorTick : juce::Timer
{
    void timerCallback() override { vellui::handleQueuedInput(); }
};

using vellmark::test::runFor;
using vellmark::test::runUntil;

constexpr int tick = 33;

// A window of the test's own, shown on the private display.
struct ShownTarget : Target
{
    ShownTarget()
    {
        setBounds (100, 100, 200, 150);
        addToDesktop (0);
        setVisible (true);
    }

    ~ShownTarget() override { removeFromDesktop(); }

    bool shown() { return runUntil ([&] { return isShowing() && getScreenPosition().x > 0; }, 5000); }
};

// With the press waiting in Xlib's queue and the socket empty, the message
// loop alone sleeps on it; an editor's tick hands it to JUCE's reader.
void expectThePressWaitsForATick (Target& target)
{
    runFor (10 * tick);
    EXPECT_EQ (target.presses, 0) << "the stall did not happen; this test no longer shows it";

    EditorTick editorTick;
    editorTick.startTimer (tick);
    EXPECT_TRUE (runUntil ([&] { return target.presses > 0; }, 3 * tick));
    EXPECT_EQ (target.presses, 1);
    editorTick.stopTimer();
}
} // namespace

TEST (QueuedInput, AClickAlreadyInXlibsQueueIsHandledWithinATick)
{
    ShownTarget target;
    ASSERT_TRUE (target.shown());
    runFor (300); // mapped, exposed and painted; the loop is idle from here

    // The test's own connection clicks into the window, as a user would.
    const auto centre = target.getScreenBounds().getCentre();
    ASSERT_TRUE (vellmark::test::clickOnScreen (centre.x, centre.y));

    // The events reach JUCE's connection. An Xlib call elsewhere on the
    // message thread then reads them into Xlib's queue without handling
    // them, as a sync during a paint does: the socket is empty again.
    ASSERT_GT (vellmark::test::readEventsIntoXlibsQueue(), 0);

    expectThePressWaitsForATick (target);
}

TEST (QueuedInput, ALoneEventInXlibsQueueIsHandledWithinATick)
{
    ShownTarget target;
    ASSERT_TRUE (target.shown());

    // The pointer comes to rest over the window first, and what that sends
    // is handled as usual.
    const auto centre = target.getScreenBounds().getCentre();
    ASSERT_TRUE (vellmark::test::moveOnScreen (centre.x, centre.y));
    runFor (300);

    // JUCE's own Xlib calls may have left events of the new window (its size
    // hints) in Xlib's queue as well; they go first, so that the press
    // below waits there alone.
    ASSERT_TRUE (runUntil ([] { vellui::handleQueuedInput();
                                return vellmark::test::readEventsIntoXlibsQueue() == 0; }, 1000));

    // Then only the button goes down: one event, read into Xlib's queue.
    ASSERT_TRUE (vellmark::test::leftButtonOnScreen (true));
    ASSERT_EQ (vellmark::test::readEventsIntoXlibsQueue(), 1);

    expectThePressWaitsForATick (target);

    ASSERT_TRUE (vellmark::test::leftButtonOnScreen (false));
    runFor (100);
}
