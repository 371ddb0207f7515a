// Needs a real X display: the test starts its own Xvfb before JUCE opens it.

#include "ui/QueuedInput.h"
#include "ui/tests/XlibQueue.h"

#include "tests/support/PrivateDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
// Registered before the shared main's JUCE environment, so DISPLAY is set
// before JUCE first looks for a display.
class DisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        display = std::make_unique<vellmark::test::PrivateDisplay> (
            juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getChildFile ("vellmark-queued-input-xvfb.log").getFullPathName().toStdString());
        ::setenv ("DISPLAY", display->name().c_str(), 1);
        ASSERT_TRUE (vellui::test::internWindowManagerAtoms());
    }

    void TearDown() override { display.reset(); }

private:
    std::unique_ptr<vellmark::test::PrivateDisplay> display;
};

[[maybe_unused]] auto* const displayEnvironment = ::testing::AddGlobalTestEnvironment (new DisplayEnvironment());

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

void runFor (int milliseconds)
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

constexpr int tick = 33;
} // namespace

TEST (QueuedInput, AClickAlreadyInXlibsQueueIsHandledWithinATick)
{
    Target target;
    target.setBounds (100, 100, 200, 150);
    target.addToDesktop (0);
    target.setVisible (true);
    ASSERT_TRUE (runUntil ([&] { return target.isShowing() && target.getScreenPosition().x > 0; }, 5000));
    runFor (300); // mapped, exposed and painted; the loop is idle from here

    // The test's own connection clicks into the window, as a user would.
    const auto centre = target.getScreenBounds().getCentre();
    ASSERT_TRUE (vellui::test::clickOnScreen (centre.x, centre.y));

    // The events reach JUCE's connection. An Xlib call elsewhere on the
    // message thread then reads them into Xlib's queue without handling
    // them, as a sync during a paint does: the socket is empty again.
    ASSERT_GT (vellui::test::readEventsIntoXlibsQueue(), 0);

    // Left alone, the message loop sleeps on the empty socket: the click
    // waits however long nothing else happens on the display.
    runFor (10 * tick);
    EXPECT_EQ (target.presses, 0) << "the stall did not happen; this test no longer shows it";

    // An editor's tick hands the waiting events to JUCE's reader.
    EditorTick editorTick;
    editorTick.startTimer (tick);
    EXPECT_TRUE (runUntil ([&] { return target.presses > 0; }, 3 * tick));
    EXPECT_EQ (target.presses, 1);

    editorTick.stopTimer();
    target.removeFromDesktop();
}
