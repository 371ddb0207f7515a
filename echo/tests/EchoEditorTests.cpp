// The delay's panel: tap tempo, the Time knob and "sync", the lamps and the
// fading flash, the preset controls, the window sizes and the painted pedal.

#include "echo/EchoEditor.h"
#include "echo/EchoFlash.h"
#include "echo/TapTempo.h"
#include "echo/tests/EchoTestKit.h"
#include "tests/support/AllocationCounter.h"
#include "ui/tests/Golden.h"
#include "ui/tests/Render.h"

#include <climits>
#include <optional>
#include <vector>

using namespace vellmark::test;

namespace
{

constexpr int kSyncFree = 0;
constexpr int kSyncQuarter = 9;

TEST (TapTempo, TimeFromTheTapTimes)
{
    struct Case
    {
        const char* name;
        std::vector<double> taps;   // ms, fed one after the other
        std::optional<float> ms;    // what the last tap sets
        int kept;                   // taps remembered afterwards
    };

    const Case cases[] {
        { "one tap sets nothing", { 1000 }, std::nullopt, 1 },
        { "two taps 500 ms apart", { 1000, 1500 }, 500.0f, 2 },
        { "a third 600 ms later averages", { 1000, 1500, 2100 }, 550.0f, 3 },
        { "a pause over 2600 ms starts afresh", { 1000, 1500, 4101 }, std::nullopt, 1 },
        { "and the new sequence counts alone", { 1000, 1500, 4101, 4501 }, 400.0f, 2 },
        { "2600 ms still continues", { 1000, 3600 }, 2500.0f, 2 },
        { "only the last five taps count", { 0, 100, 300, 600, 1000, 1500 }, 350.0f, 5 },
        { "taps 2 ms apart give 5 ms", { 0, 2, 4 }, 5.0f, 3 },
        { "taps 2590 ms apart give 2500 ms", { 0, 2590 }, 2500.0f, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Array<double> taps;
        std::optional<float> ms;

        for (const double t : c.taps)
            ms = vellmark::echo::tapTempo (taps, t);

        ASSERT_EQ (ms.has_value(), c.ms.has_value());
        if (ms)
            EXPECT_NEAR (*ms, *c.ms, 1e-3f);
        EXPECT_EQ (taps.size(), c.kept);
        EXPECT_EQ (taps.getLast(), c.taps.back());
    }
}

TEST (EchoFlash, DecaysUnlessTheAudioThreadFlashedMeanwhile)
{
    std::atomic<float> flash { 1.0f };
    const float expected[] { 1.0f, 0.72f, 0.5184f, 0.373248f };

    for (const float e : expected)
    {
        const float seen = flash.load();
        EXPECT_NEAR (seen, e, 1e-6f);
        vellmark::echo::decayFlash (flash, seen);
    }

    // The timer read 0.2; the audio thread then stored a new flash.
    flash.store (0.2f);
    const float stale = flash.load();
    flash.store (1.0f);
    vellmark::echo::decayFlash (flash, stale);
    EXPECT_EQ (flash.load(), 1.0f);
}

// A processor with its editor open, as the stand-alone window holds them.
class EchoEditorTest : public ::testing::Test
{
protected:
    EchoProcessor echo;
    std::unique_ptr<juce::AudioProcessorEditor> created { echo.createEditor() };
    EchoEditor& editor = dynamic_cast<EchoEditor&> (*created);

    void setSync (int index) { setPlain (echo, "sync", (float) index); }

    // A press and release on the Time knob, without moving.
    void pressTimeKnob()
    {
        auto& slider = editor.timeKnob->slider;
        slider.setPopupDisplayEnabled (false, false, nullptr); // no desktop window here
        const auto now = juce::Time::getCurrentTime();
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &slider, &slider, now, centre, now, 1, false);
        slider.mouseDown (e);
        slider.mouseUp (e);
    }
};

TEST_F (EchoEditorTest, OpensOnItsPanelWithEveryControlBound)
{
    EXPECT_EQ (editor.getWidth(), 640);
    EXPECT_EQ (editor.getHeight(), 500);
    EXPECT_EQ (editor.getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff141312));

    struct Row
    {
        const char* label;
        const char* id;
        float plain;
    };

    const Row rows[] {
        { "Time", "time", 1234.0f }, { "Repeats", "feedback", 1.05f }, { "Tone", "tone", 0.25f },
        { "Mix", "mix", 0.8f },      { "Mode", "mode", 3.0f },         { "Wow", "wow", 0.9f },
        { "Width", "width", 1.4f },  { "Output", "output", -12.0f },
    };

    ASSERT_EQ (editor.knobs.size(), (int) std::size (rows));
    EXPECT_EQ (editor.timeKnob, editor.knobs.getFirst());
    EXPECT_EQ (editor.knobs[4]->getChoices(), (juce::StringArray { "ANLG", "TAPE", "CLEAN", "PING" }));

    for (int i = 0; i < editor.knobs.size(); ++i)
    {
        SCOPED_TRACE (rows[i].label);
        EXPECT_EQ (editor.knobs[i]->getLabel(), rows[i].label);
        setPlain (echo, rows[i].id, rows[i].plain);
        EXPECT_NEAR (editor.knobs[i]->slider.getValue(), rows[i].plain, 1e-3);
    }

    // The large knobs are drawn 1.35 times larger about their own centres.
    EXPECT_EQ (editor.knobs[3]->getBoundsInParent(), juce::Rectangle<int> (454, 93, 122, 150));

    EXPECT_EQ (editor.syncBox.getNumItems(), 14);
    setSync (kSyncQuarter);
    EXPECT_EQ (editor.syncBox.getText(), "1/4");

    EXPECT_EQ (editor.presetBox.getNumItems(), 8);
    EXPECT_EQ (editor.presetBox.getItemText (7), "Doubler");

    editor.holdButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (plainOf (echo, "hold"), 1.0f);
    editor.footswitch.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (plainOf (echo, "bypass"), 1.0f);
}

// A knob's tooltip is on its slider; a lamp has none.
juce::String tooltipOf (juce::Component& control)
{
    if (auto* knob = dynamic_cast<vellui::Knob*> (&control))
        return knob->slider.getTooltip();

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&control))
        return client->getTooltip();

    return {};
}

TEST_F (EchoEditorTest, PlacesEveryControlWithItsTooltip)
{
    struct Row
    {
        const char* name;
        juce::Component* control;
        juce::Rectangle<int> bounds;    // on the panel
        bool large;                     // drawn 1.35 times larger about its centre
        const char* tooltip;            // "" for none
    };

    // In stacking order.
    const Row rows[] {
        { "Time", editor.knobs[0], { 80, 113, 90, 110 }, true,
          "Delay time in ms. Dimmed while Sync follows the song tempo; turning it switches Sync to Free." },
        { "Repeats", editor.knobs[1], { 210, 113, 90, 110 }, true,
          "Feedback. Past 10 the echoes grow on their own: turn Time for siren sweeps." },
        { "Tone", editor.knobs[2], { 340, 113, 90, 110 }, true, "" },
        { "Mix", editor.knobs[3], { 470, 113, 90, 110 }, true, "" },
        { "Mode", editor.knobs[4], { 40, 268, 104, 104 }, false, "" },
        { "Wow", editor.knobs[5], { 160, 268, 80, 104 }, false, "" },
        { "Width", editor.knobs[6], { 250, 268, 80, 104 }, false, "" },
        { "Output", editor.knobs[7], { 340, 268, 80, 104 }, false, "" },
        { "sync box", &editor.syncBox, { 432, 290, 158, 26 }, false,
          "Free: Time knob sets the delay. A note value: the delay follows the song tempo." },
        { "TAP", &editor.tapButton, { 432, 328, 76, 30 }, false, "Tap twice or more in time to set the delay." },
        { "HOLD", &editor.holdButton, { 514, 328, 76, 30 }, false,
          "Loops the echoes you hear now, forever. New input is not recorded." },
        { "echo lamp", &editor.echoLight, { 572, 262, 20, 20 }, false, "" },
        { "preset box", &editor.presetBox, { 430, 47, 132, 26 }, false, "" },
        { "<", &editor.prevButton, { 398, 46, 28, 28 }, false, "" },
        { ">", &editor.nextButton, { 566, 46, 28, 28 }, false, "" },
        { "footswitch", &editor.footswitch, { 286, 394, 68, 68 }, false, "Bypass. Echoes already playing ring out." },
        { "status lamp", &editor.statusLight, { 150, 378, 100, 100 }, false, "" },
    };

    juce::Array<juce::Component*> stacked;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ASSERT_NE (row.control, nullptr);
        stacked.add (row.control);

        EXPECT_EQ (row.control->getBounds(), row.bounds);
        EXPECT_TRUE (row.control->isVisible());
        EXPECT_EQ (row.control->getTransform(),
                   row.large ? juce::AffineTransform::scale (1.35f, 1.35f, (float) row.bounds.getCentreX(), 168.0f)
                             : juce::AffineTransform());
        EXPECT_EQ (tooltipOf (*row.control), row.tooltip);
    }

    EXPECT_EQ (editor.panel.getChildren(), stacked);
}

TEST_F (EchoEditorTest, TimeDragFreesTheDelayOnlyWhileSynced)
{
    struct Case
    {
        const char* name;
        int sync;
        float alphaBefore;
    };

    const Case cases[] {
        { "synced to 1/4", kSyncQuarter, 0.5f },
        { "already free", kSyncFree, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPlain (echo, { { "time", 640.0f } });
        setSync (c.sync);
        editor.timerCallback();
        EXPECT_NEAR (editor.timeKnob->getAlpha(), c.alphaBefore, 0.01f);

        pressTimeKnob();
        EXPECT_EQ (plainOf (echo, "sync"), (float) kSyncFree);
        EXPECT_EQ (editor.syncBox.getText(), "Free");
        EXPECT_NEAR (plainOf (echo, "time"), 640.0f, 0.01f); // a press alone moves nothing
        EXPECT_NEAR (editor.timeKnob->getAlpha(), c.alphaBefore, 0.01f); // until the next tick

        editor.timerCallback();
        EXPECT_EQ (editor.timeKnob->getAlpha(), 1.0f);
    }
}

TEST_F (EchoEditorTest, TapsFreeTheDelayAndSurviveAReopenedEditor)
{
    setSync (kSyncQuarter);
    editor.tapped (10000.0);
    EXPECT_EQ (plainOf (echo, "sync"), (float) kSyncQuarter); // one tap changes nothing

    editor.tapped (10500.0);
    EXPECT_EQ (plainOf (echo, "sync"), (float) kSyncFree);
    EXPECT_NEAR (plainOf (echo, "time"), 500.0f, 0.05f);

    // The taps live in the processor: a new editor continues the sequence.
    created.reset();
    std::unique_ptr<juce::AudioProcessorEditor> reopened (echo.createEditor());
    dynamic_cast<EchoEditor&> (*reopened).tapped (11100.0);
    EXPECT_NEAR (plainOf (echo, "time"), 550.0f, 0.05f);
}

TEST_F (EchoEditorTest, LampsFollowBypassAndTheFlashFades)
{
    struct Case
    {
        const char* name;
        bool bypassed;
        float status;
        float echoLevels[4]; // after successive ticks from a fresh flash
    };

    const Case cases[] {
        { "engaged", false, 1.0f, { 1.0f, 0.72f, 0.5184f, 0.373248f } },
        { "bypassed: echoes ring out in the dark", true, 0.0f, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPlain (echo, "bypass", c.bypassed ? 1.0f : 0.0f);
        echo.echoFlash.store (1.0f);

        for (const float level : c.echoLevels)
        {
            editor.timerCallback();
            EXPECT_EQ (editor.statusLight.level, c.status);
            EXPECT_NEAR (editor.echoLight.level, level, 1e-5f);
        }
        EXPECT_NEAR (echo.echoFlash.load(), 0.268738f, 1e-5f); // faded even while dark
    }

    EXPECT_TRUE (editor.statusLight.glow);
    EXPECT_FALSE (editor.echoLight.glow);
}

TEST_F (EchoEditorTest, TimerAllocatesNothing)
{
    setSync (kSyncQuarter);
    editor.timerCallback();

    ScopedAllocationCounter allocations;
    for (int tick = 0; tick < 10; ++tick)
    {
        if (tick % 3 == 0)
            echo.echoFlash.store (1.0f);
        editor.timerCallback();
    }
    EXPECT_EQ (allocations.count(), 0u);
}

TEST_F (EchoEditorTest, PresetArrowsAndBoxAcrossTheIntRange)
{
    struct Case
    {
        int current;    // as a state file may leave it
        int shownId;    // in the box after a tick
        int previous;   // program after "<" (the current one when ignored)
        int next;       // after ">"
    };

    const Case cases[] {
        { 0, 1, 7, 1 },
        { 7, 8, 6, 0 },
        { 3, 4, 2, 4 },
        { 8, 0, 7, 1 },
        { INT_MAX, 0, 6, 0 },
        { -1, 0, 6, 0 },
        { -5, 0, 2, 4 },
        { INT_MIN, 0, INT_MIN, INT_MIN }, // negative sums select nothing
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        for (auto* button : { &editor.prevButton, &editor.nextButton })
        {
            echo.currentProgram = c.current;
            editor.timerCallback();
            EXPECT_EQ (editor.presetBox.getSelectedId(), c.shownId);

            button->onClick();
            const int expected = button == &editor.prevButton ? c.previous : c.next;
            EXPECT_EQ (echo.getCurrentProgram(), expected) << button->getButtonText();

            editor.timerCallback();
            EXPECT_EQ (editor.presetBox.getSelectedId(), expected >= 0 ? expected + 1 : 0);
        }
    }
}

TEST_F (EchoEditorTest, PresetBoxAppliesAndFollowsTheHost)
{
    editor.presetBox.setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (echo.getCurrentProgram(), 6);
    EXPECT_NEAR (plainOf (echo, "output"), -3.0f, 1e-4f); // "Runaway"

    // A program set by the host shows within a tick, without being applied again.
    echo.setCurrentProgram (2);
    setPlain (echo, "mix", 0.9f);
    editor.timerCallback();
    EXPECT_EQ (editor.presetBox.getText(), "Clean Quarter");
    EXPECT_NEAR (plainOf (echo, "mix"), 0.9f, 1e-5f);
}

// The kit's scaling at this panel's design size (its own tests hold the
// rest).
TEST_F (EchoEditorTest, ScalesItsPanelToTheWindow)
{
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 640, 500));

    editor.setBoundsConstrained ({ 0, 0, 3000, 3000 });
    EXPECT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (0, 0, 1280, 1000));
    EXPECT_EQ (editor.panel.getBounds(), juce::Rectangle<int> (0, 0, 640, 500));
    EXPECT_EQ (editor.panel.getTransform(), juce::AffineTransform::scale (2.0f));
}

// The pedal behind the controls of a fresh editor, painted once. The body is
// cached per panel, so only separate editors show whether painting itself
// gives the same pixels.
juce::Image paintOfFreshPanel()
{
    EchoProcessor echo;
    EchoEditor editor (echo);
    return vellui::test::render (editor.panel.getWidth(), editor.panel.getHeight(),
                                 [&] (juce::Graphics& g) { editor.panel.paint (g); });
}

TEST_F (EchoEditorTest, PaintsThePedal)
{
    const auto first = paintOfFreshPanel();
    EXPECT_TRUE (vellui::test::identical (first, paintOfFreshPanel()));
    vellui::test::keepForViewing (first, "echo-panel");

    // Engaged, with a fresh echo flash and the delay synced.
    echo.echoFlash.store (1.0f);
    setSync (kSyncQuarter);
    editor.timerCallback();

    const auto full = vellui::test::render (editor);
    EXPECT_EQ (full.getBounds(), juce::Rectangle<int> (0, 0, 640, 500));
    EXPECT_EQ (vellui::test::opaqueBounds (full, 254), full.getBounds());
    vellui::test::keepForViewing (full, "echo-editor");

    // Lit lamps: the status lamp's lens and the echo lamp glow amber.
    for (const auto point : { juce::Point<int> (200, 428), juce::Point<int> (582, 272) })
    {
        const auto lit = full.getPixelAt (point.x, point.y);
        EXPECT_GT (lit.getRed(), 180) << point.toString();
        EXPECT_GT (lit.getRed(), lit.getBlue() + 80) << point.toString();
    }

    editor.setSize (320, 250);
    const auto half = vellui::test::render (editor);
    EXPECT_EQ (half.getBounds(), juce::Rectangle<int> (0, 0, 320, 250));
    vellui::test::keepForViewing (half, "echo-editor-half");
}

// A lamp's repaint copies the body: it is drawn once per size of the window.
TEST_F (EchoEditorTest, DrawsItsBodyOnceUntilResized)
{
    vellui::test::render (editor);
    echo.echoFlash.store (1.0f);
    editor.timerCallback();
    vellui::test::render (editor);
    EXPECT_EQ (editor.panel.body.draws(), 1);

    editor.setSize (960, 750);
    vellui::test::render (editor);
    vellui::test::render (editor);
    EXPECT_EQ (editor.panel.body.draws(), 2);
}

// The pedal at its design size on its first preset, engaged, with a fresh
// echo flash, against the picture in echo/tests/golden.
TEST (EchoEditorGolden, MatchesTheReference)
{
    vellui::test::GoldenFonts fonts;
    ASSERT_TRUE (fonts.ready());

    EchoProcessor echo;
    EchoEditor editor (echo);
    echo.echoFlash.store (1.0f);
    editor.timerCallback();

    EXPECT_TRUE (vellui::test::matchesGolden (vellui::test::render (editor), vellui::test::goldenFolder(), "echo"));
}

} // namespace
