// Every editor hands on input that waits in Xlib's queue: each in a real
// window on a private X display (Xvfb, which the test starts itself),
// clicked from the test's own connection.

#include "drive/DriveProcessor.h"
#include "drums/DrumProcessor.h"
#include "echo/EchoProcessor.h"
#include "pulse/PulseProcessor.h"

#include "tests/support/DisplayEnvironment.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/XTestClick.h"
#include "tests/support/XlibQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace
{
// Set up before JUCE first looks for a display.
[[maybe_unused]] const bool privateDisplay = vellmark::test::usePrivateDisplay ("vellmark-editor-input-xvfb.log");

using vellmark::test::runFor;
using vellmark::test::runUntil;

constexpr int tick = 33; // every editor's timer

struct EditorCase
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioProcessor>()> make;
};

void PrintTo (const EditorCase& c, std::ostream* os)
{
    *os << c.name;
}

template <typename Processor>
std::unique_ptr<juce::AudioProcessor> make()
{
    return std::make_unique<Processor>();
}

// The pedal editor stands for Drive, Spring and Sweep.
const EditorCase editors[] {
    { "PedalEditor", make<DriveProcessor> },
    { "EchoEditor", make<EchoProcessor> },
    { "PulseEditor", make<PulseProcessor> },
    { "DrumEditor", make<DrumProcessor> },
};

// Bare wood at the left edge of every panel: a click there opens nothing
// and starts no drag, and no tooltip or value bubble shows there.
const juce::Point<int> bareWood { 20, 250 };

struct Presses : juce::MouseListener
{
    int count = 0;

    void mouseDown (const juce::MouseEvent&) override { ++count; }
};

// Lies over the editor without taking clicks: whatever part of the editor
// is painted, it is painted too.
struct PaintWatch : juce::Component
{
    int paints = 0;

    PaintWatch() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { ++paints; }
};

// The editor in a top-level window of its own, as the stand-alone program
// shows it.
struct Window : juce::Component
{
    PaintWatch watch;

    explicit Window (juce::Component& editor)
    {
        addAndMakeVisible (editor);
        addAndMakeVisible (watch);
        setBounds (40, 40, editor.getWidth(), editor.getHeight());
        watch.setBounds (getLocalBounds());
        addToDesktop (0);
        setVisible (true);
    }

    ~Window() override { removeFromDesktop(); }

    // Runs the loop until the window has been painted and nothing has been
    // painted since for a while: from then on only the editor's timer runs.
    bool waitUntilIdle (int milliseconds)
    {
        constexpr int step = 50, quietFor = 300;
        int seen = 0, quiet = 0;

        for (int waited = 0; waited < milliseconds && quiet < quietFor; waited += step)
        {
            runFor (step);
            quiet = watch.paints > 0 && watch.paints == seen ? quiet + step : 0;
            seen = watch.paints;
        }
        return quiet >= quietFor;
    }
};

class EditorQueuedInput : public ::testing::TestWithParam<EditorCase>
{
};

TEST_P (EditorQueuedInput, AClickWaitingInXlibsQueueIsHandledWithinAFewTicks)
{
    Presses presses;
    auto processor = GetParam().make();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_NE (editor, nullptr);
    editor->addMouseListener (&presses, true);

    Window window (*editor);
    ASSERT_TRUE (runUntil ([&] { return window.isShowing() && window.getScreenPosition().x > 0; }, 5000));
    ASSERT_TRUE (window.waitUntilIdle (10000)) << "the editor kept painting";

    // The test's own connection clicks into the window, as a user would.
    const auto point = editor->localPointToGlobal (bareWood);
    ASSERT_TRUE (vellmark::test::clickOnScreen (point.x, point.y));

    // The events reach JUCE's connection and an Xlib call elsewhere reads
    // them into Xlib's queue without handling them: the socket is empty, and
    // only the editor's timer can hand them on.
    ASSERT_GT (vellmark::test::readEventsIntoXlibsQueue(), 0);

    EXPECT_TRUE (runUntil ([&] { return presses.count > 0; }, 10 * tick)) << "the click still waits";
    EXPECT_EQ (presses.count, 1);

    editor->removeMouseListener (&presses);
}

INSTANTIATE_TEST_SUITE_P (Programs, EditorQueuedInput, ::testing::ValuesIn (editors),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
