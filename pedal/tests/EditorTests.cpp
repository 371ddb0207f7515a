// The pedal editor on the three real pedals and on a few broken
// descriptions: layout, window sizes, presets, the timer and the paint.

#include "drive/DriveProcessor.h"
#include "pedal/Editor.h"
#include "pedal/tests/ProbePedal.h"
#include "spring/SpringProcessor.h"
#include "sweep/SweepProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "ui/tests/Golden.h"
#include "ui/tests/Render.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <memory>

namespace
{

using vellmark::test::ProbePedal;

// Converts a plain value to the parameter's 0…1 range and sets it as a host would. An unknown id
// fails the test, but the fatal assertion returns only from this helper.
void set (pedal::Processor& p, const char* id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Lets JUCE deliver what is queued (button clicks) and run the timers for
// `ms` milliseconds.
void runMessages (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

void click (juce::Button& button)
{
    // triggerClick only queues the click, so its effect exists only after runMessages has
    // delivered it.
    button.triggerClick();
    runMessages();
}

// Sets the current program the way a state file can: any int.
void loadProgram (pedal::Processor& p, int program)
{
    // Round-trips the processor's own blob and changes only "program". The final assertion shows
    // that loading keeps the value as written, out of range or not.
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("program", program);
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    ASSERT_EQ (p.getCurrentProgram(), program);
}

// The layout expected of one pedal: editor width, x centres of the four big knobs, and widths of
// the small knobs in their order.
struct PedalCase
{
    const char* name;
    std::function<std::unique_ptr<pedal::Processor>()> make;
    int width;
    std::array<int, 4> bigCentres;
    std::vector<int> smallWidths;
    bool comboBox;                      // else one toggle
    juce::Rectangle<int> columnControl; // the choice box or the toggle
};

// gtest calls this to name a case by its pedal when it prints a parameter.
void PrintTo (const PedalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Drive and sweep share the 830 px layout. Spring is 650 px wide and has two fewer small knobs.
std::vector<PedalCase> realPedals()
{
    return {
        { "drive", [] { return std::make_unique<DriveProcessor>(); }, 830,
          { 126, 319, 511, 704 }, { 104, 80, 80, 80, 80, 80 }, false, { 610, 290, 170, 30 } },
        { "spring", [] { return std::make_unique<SpringProcessor>(); }, 650,
          { 104, 251, 399, 546 }, { 104, 80, 80, 80 }, false, { 430, 290, 170, 30 } },
        { "sweep", [] { return std::make_unique<SweepProcessor>(); }, 830,
          { 126, 319, 511, 704 }, { 104, 80, 80, 80, 104, 80 }, true, { 610, 290, 170, 26 } },
    };
}

TEST (PedalEditor, LaysOutTheRealPedals)
{
    for (const auto& c : realPedals())
    {
        SCOPED_TRACE (c.name);
        auto processor = c.make();
        std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditor());
        auto* editor = dynamic_cast<pedal::Editor*> (created.get());
        ASSERT_NE (editor, nullptr);

        const int W = c.width;
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, W, 500));
        // Drive: 830 - 220 = 610, the x of its column control.
        EXPECT_EQ (editor->columnX, W - 220);
        EXPECT_EQ (editor->panel.getBounds(), juce::Rectangle<int> (0, 0, W, 500));
        EXPECT_TRUE (editor->panel.getTransform().isIdentity());

        const int smallCount = (int) c.smallWidths.size();
        ASSERT_EQ (editor->knobs.size(), 4 + smallCount);

        for (int i = 0; i < 4; ++i)
        {
            const int cx = c.bigCentres[(size_t) i];
            auto* knob = editor->knobs[i];
            // 168 is the knob's vertical centre (113 + 110 / 2), so the 1.35 scale keeps each big
            // knob centred on (cx, 168).
            EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (cx - 45, 113, 90, 110)) << i;
            EXPECT_EQ (knob->getTransform(), juce::AffineTransform::scale (1.35f, 1.35f, (float) cx, 168.0f)) << i;
            EXPECT_EQ (editor->knobIds[i], juce::String (processor->spec.bigKnobs[(size_t) i].id));
        }

        for (int i = 0; i < smallCount; ++i)
        {
            const int w = c.smallWidths[(size_t) i];
            // Small knob centres are 90 px apart from 95. Drive's first, 104 wide, starts at 43;
            // its second, 80 wide, at 185 - 40 = 145.
            EXPECT_EQ (editor->knobs[4 + i]->getBounds(), juce::Rectangle<int> (95 + 90 * i - w / 2, 268, w, 104)) << i;
        }

        // The right-hand column: its control, the meter lamp beside the caption.
        juce::Component* columnControl = nullptr;
        if (c.comboBox)
        {
            columnControl = &editor->combo;
            EXPECT_TRUE (editor->toggleButtons.isEmpty());
        }
        else
        {
            ASSERT_EQ (editor->toggleButtons.size(), 1);
            columnControl = editor->toggleButtons[0];
            EXPECT_TRUE (editor->toggleButtons[0]->getClickingTogglesState());
            EXPECT_EQ (editor->combo.getParentComponent(), nullptr);
        }
        EXPECT_EQ (columnControl->getBounds(), c.columnControl);
        EXPECT_EQ (editor->meterLight.getBounds(), juce::Rectangle<int> (W - 68, 262, 20, 20));

        // Prev ends at W - 232, the box runs from W - 228 to W - 78, and next starts at W - 74,
        // leaving 4 px gaps.
        EXPECT_EQ (editor->prevButton.getBounds(), juce::Rectangle<int> (W - 260, 46, 28, 28));
        EXPECT_EQ (editor->presetBox.getBounds(), juce::Rectangle<int> (W - 228, 47, 150, 26));
        EXPECT_EQ (editor->nextButton.getBounds(), juce::Rectangle<int> (W - 74, 46, 28, 28));
        EXPECT_EQ (editor->footswitch.getBounds(), juce::Rectangle<int> (W / 2 - 34, 394, 68, 68));
        EXPECT_EQ (editor->statusLight.getBounds(), juce::Rectangle<int> (W / 2 - 170, 378, 100, 100));
        // One item per program, and ids are indices plus one, so id 1 is program 0.
        EXPECT_EQ (editor->presetBox.getNumItems(), processor->getNumPrograms());
        EXPECT_EQ (editor->presetBox.getSelectedId(), 1);

        // Stacking order: knobs, column, meter lamp, preset row, footswitch, status lamp.
        std::vector<juce::Component*> expected (editor->knobs.begin(), editor->knobs.end());
        expected.push_back (columnControl);
        for (auto* component : std::initializer_list<juce::Component*> {
                 &editor->meterLight, &editor->presetBox, &editor->prevButton, &editor->nextButton,
                 &editor->footswitch, &editor->statusLight })
            expected.push_back (component);
        // Children later in the list paint on top, so this checks the stacking order as well as
        // the set.
        EXPECT_EQ (editor->panel.getChildren(), juce::Array<juce::Component*> (expected.data(), (int) expected.size()));
    }
}

TEST (PedalEditor, ChoiceBoxAndToggleFollowTheirParameters)
{
    SweepProcessor sweep;
    pedal::Editor sweepEditor (sweep);
    // Sweep's sync choice has 13 items. Setting it to index 6 selects id 7.
    EXPECT_EQ (sweepEditor.combo.getNumItems(), 13);
    EXPECT_EQ (sweepEditor.combo.getItemText (0), "Free");
    EXPECT_EQ (sweepEditor.combo.getItemText (12), "1/16T");
    EXPECT_TRUE (sweepEditor.combo.getTooltip().startsWith ("Free: the Rate knob"));
    set (sweep, "sync", 6.0f);
    EXPECT_EQ (sweepEditor.combo.getSelectedId(), 7);

    DriveProcessor drive;
    pedal::Editor driveEditor (drive);
    auto& autoLevel = *driveEditor.toggleButtons[0];
    EXPECT_EQ (autoLevel.getButtonText(), "AUTO LEVEL");
    const bool before = autoLevel.getToggleState();
    click (autoLevel);
    EXPECT_NE (autoLevel.getToggleState(), before);
    // The button drives the "autolevel" parameter, read as on above 0.5.
    EXPECT_EQ (drive.apvts.getRawParameterValue ("autolevel")->load() > 0.5f, ! before);
}

// The kit's scaling at this panel's design size (its own tests hold the
// rest).
TEST (PedalEditor, ScalesItsPanelToTheWindow)
{
    DriveProcessor drive;
    pedal::Editor editor (drive);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 830, 500));

    // The test expects the window to be capped at twice the design size (1660 × 1000), with the
    // panel kept at 830 × 500 and scaled by 2.
    editor.setBoundsConstrained ({ 0, 0, 10000, 10000 });
    EXPECT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (0, 0, 1660, 1000));
    EXPECT_EQ (editor.panel.getBounds(), juce::Rectangle<int> (0, 0, 830, 500));
    EXPECT_EQ (editor.panel.getTransform(), juce::AffineTransform::scale (2.0f));
}

TEST (PedalEditor, NavigatesPresets)
{
    enum class Action { choose, previous, next };
    struct Case { const char* name; int start; Action action; int chosenId; int expected; };
    // Out-of-range programs step as if taken modulo 8. INT_MAX is 7 modulo 8, so < gives 6 and >
    // gives 0; -1 is 7, so > gives 0. INT_MIN is the exception: < leaves it unchanged.
    const Case cases[] = {
        { "choosing in the box", 0, Action::choose, 6, 5 },
        { "< on the first goes to the last", 0, Action::previous, 0, 7 },
        { "> on the last goes to the first", 7, Action::next, 0, 0 },
        { "> in the middle", 3, Action::next, 0, 4 },
        { "< from the int limit", INT_MAX, Action::previous, 0, 6 },
        { "> from the int limit", INT_MAX, Action::next, 0, 0 },
        { "< from one past the end", 8, Action::previous, 0, 7 },
        { "> from below the range", -1, Action::next, 0, 0 },
        { "< from the lowest int stays", INT_MIN, Action::previous, 0, INT_MIN },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DriveProcessor drive;
        ASSERT_EQ (drive.getNumPrograms(), 8);
        loadProgram (drive, c.start);
        pedal::Editor editor (drive);

        // A program outside the presets selects nothing.
        EXPECT_EQ (editor.presetBox.getSelectedId(), c.start >= 0 && c.start < 8 ? c.start + 1 : 0);

        if (c.action == Action::choose)
            editor.presetBox.setSelectedId (c.chosenId, juce::sendNotificationSync);
        else
            click (c.action == Action::next ? editor.nextButton : editor.prevButton);

        EXPECT_EQ (drive.getCurrentProgram(), c.expected);
        // The box is refreshed from the processor's current program on a tick.
        editor.timerCallback();
        EXPECT_EQ (editor.presetBox.getSelectedId(), c.expected >= 0 && c.expected < 8 ? c.expected + 1 : 0);
    }
}

// Counts the program changes that reach the processor.
class CountingPedal : public ProbePedal
{
public:
    using ProbePedal::ProbePedal;

    // Counts every call before passing it on, including the test's own.
    void setCurrentProgram (int index) override
    {
        ++programCalls;
        ProbePedal::setCurrentProgram (index);
    }

    int programCalls = 0;
};

TEST (PedalEditor, FollowsProgramChangesWithoutApplyingThemAgain)
{
    CountingPedal pedal;
    pedal::Editor editor (pedal);
    pedal.setCurrentProgram (1);
    set (pedal, "gain", 0.1f);
    // The count is taken after the direct change, so any later call could only come from the
    // editor. The gain check shows the preset was not applied again over the edit made after it.
    const int calls = pedal.programCalls;

    // The running timer shows the new preset within a few ticks.
    for (int i = 0; i < 100 && editor.presetBox.getSelectedId() != 2; ++i)
        runMessages();

    EXPECT_EQ (editor.presetBox.getSelectedId(), 2);
    EXPECT_EQ (pedal.programCalls, calls);
    EXPECT_NEAR (pedal.apvts.getRawParameterValue ("gain")->load(), 0.1f, 1.0e-6f);
}

TEST (PedalEditor, ArrowsDoNothingWithoutPresets)
{
    // An empty preset list: both arrows and the tick must leave the program alone and select
    // nothing.
    CountingPedal pedal (vellmark::test::probeSpec(), vellmark::test::probeLayout(), {});
    pedal::Editor editor (pedal);
    EXPECT_EQ (editor.presetBox.getNumItems(), 0);
    EXPECT_EQ (editor.presetBox.getSelectedId(), 0);

    click (editor.prevButton);
    click (editor.nextButton);
    editor.timerCallback();
    EXPECT_EQ (pedal.programCalls, 0);
    EXPECT_EQ (pedal.getCurrentProgram(), 0);
    EXPECT_EQ (editor.presetBox.getSelectedId(), 0);
}

float alphaOf (pedal::Editor& editor, const char* knobId)
{
    const int index = editor.knobIds.indexOf (knobId);
    // -1 is no alpha a knob can have, so a missing id fails every comparison.
    return index < 0 ? -1.0f : editor.knobs[index]->getAlpha();
}

TEST (PedalEditor, DimsKnobsByTheRules)
{
    struct Case { const char* name; std::function<std::unique_ptr<pedal::Processor>()> make;
                  const char* param; float value; const char* knob; bool dimmed; };
    // Drive dims "bits" and "crushrate" except in mode 3. Sweep dims "rate" except at sync 0
    // ("Free"). Dimmed means alpha 0.45.
    const Case cases[] = {
        { "drive tape", [] { return std::make_unique<DriveProcessor>(); }, "mode", 0.0f, "bits", true },
        { "drive fuzz", [] { return std::make_unique<DriveProcessor>(); }, "mode", 2.0f, "crushrate", true },
        { "drive crush", [] { return std::make_unique<DriveProcessor>(); }, "mode", 3.0f, "bits", false },
        { "drive crush rate", [] { return std::make_unique<DriveProcessor>(); }, "mode", 3.0f, "crushrate", false },
        { "sweep free", [] { return std::make_unique<SweepProcessor>(); }, "sync", 0.0f, "rate", false },
        { "sweep 4 bars", [] { return std::make_unique<SweepProcessor>(); }, "sync", 1.0f, "rate", true },
        { "sweep 1/16T", [] { return std::make_unique<SweepProcessor>(); }, "sync", 12.0f, "rate", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = c.make();
        pedal::Editor editor (*processor);

        set (*processor, c.param, c.value);
        editor.timerCallback();
        EXPECT_NEAR (alphaOf (editor, c.knob), c.dimmed ? 0.45f : 1.0f, 0.005f);

        // Only the rules' knobs dim.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (editor.knobs[i]->getAlpha(), 1.0f);
    }

    // Back and forth on one editor.
    DriveProcessor drive;
    pedal::Editor editor (drive);
    // Switching away and back checks that the dimming reverses, not just that it is set once.
    for (const float mode : { 3.0f, 1.0f, 3.0f })
    {
        set (drive, "mode", mode);
        editor.timerCallback();
        EXPECT_NEAR (alphaOf (editor, "bits"), mode == 3.0f ? 1.0f : 0.45f, 0.005f) << mode;
    }
}

TEST (PedalEditor, LampsFollowBypassAndMeter)
{
    struct Case { bool bypassed; float meter; float status; float meterLamp; };
    // The meter lamp takes the meter reading clamped to 0…1, and bypass sets both lamps to 0.
    const Case cases[] = {
        { false, 0.5f, 1.0f, 0.5f },
        { false, 1.7f, 1.0f, 1.0f },   // clamped to 0 … 1
        { false, -0.3f, 1.0f, 0.0f },
        { true, 0.8f, 0.0f, 0.0f },    // bypass darkens both
        { false, 0.8f, 1.0f, 0.8f },
    };

    DriveProcessor drive;
    pedal::Editor editor (drive);
    EXPECT_EQ (editor.statusLight.level, 1.0f); // lit from the first moment
    EXPECT_TRUE (editor.statusLight.glow);
    EXPECT_FALSE (editor.meterLight.glow);
    EXPECT_EQ (editor.meterLight.getParentComponent(), &editor.panel);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bypassed ? "bypassed " : "engaged ") + juce::String (c.meter));
        // A click toggles, so it is made only when the state must change.
        if (editor.footswitch.getToggleState() != c.bypassed)
            click (editor.footswitch);
        EXPECT_EQ (drive.apvts.getRawParameterValue ("bypass")->load() > 0.5f, c.bypassed);

        drive.meter.store (c.meter);
        editor.timerCallback();
        EXPECT_EQ (editor.statusLight.level, c.status);
        EXPECT_EQ (editor.meterLight.level, c.meterLamp);
    }

    EXPECT_EQ (editor.footswitch.getName(), "Footswitch");
    EXPECT_EQ (editor.footswitch.getTooltip(), "Bypass");
}

TEST (PedalEditor, TimerAllocatesNothing)
{
    SweepProcessor sweep;
    pedal::Editor editor (sweep);
    editor.timerCallback();

    // The first tick runs before counting, so only later ticks are counted. The 50 ticks vary the
    // meter from 0 to 0.9.
    vellmark::test::ScopedAllocationCounter allocations;
    for (int i = 0; i < 50; ++i)
    {
        sweep.meter.store ((float) (i % 10) / 10.0f);
        editor.timerCallback();
    }
    EXPECT_EQ (allocations.count(), 0u);
}

// Descriptions the framework's own pedals never produce: no right-hand
// column, a rule on a parameter or knob that does not exist, several rules on
// one knob, and no "bypass" at all.
const pedal::Spec& oddSpec()
{
    // Static, so the reference returned stays valid for the pedal that keeps it.
    static const pedal::Spec spec {
        "ODD", "test",
        vellmark::test::probeSpec().bigKnobs,
        {},
        nullptr, "NONE", {},
        { { "gain", "nosuch", 0, false },
          { "nosuch", "mode", 0, true },
          { "tone", "mode", 0, false },
          { "tone", "mode", 0, true },      // the last rule on a knob decides
          { "level", "mode", 1, true } },
        nullptr
    };
    return spec;
}

TEST (PedalEditor, OddDescriptionsAreHarmless)
{
    // With "mode" at 0, only the tone rules match, and the later one dims tone. The rule on
    // "nosuch" has no effect. Setting mode to 1 restores tone and dims level.
    ProbePedal pedal (oddSpec(), vellmark::test::probeLayout (false), vellmark::test::probePresets());
    pedal::Editor editor (pedal);

    // No right-hand column: the narrowest panel and no meter lamp.
    EXPECT_EQ (editor.getWidth(), 640);
    EXPECT_EQ (editor.meterLight.getParentComponent(), nullptr);
    EXPECT_EQ (editor.combo.getParentComponent(), nullptr);

    // Without "bypass" the pedal counts as engaged.
    pedal.meter.store (0.6f);
    editor.timerCallback();
    EXPECT_EQ (editor.statusLight.level, 1.0f);
    EXPECT_EQ (editor.meterLight.level, 0.6f);
    // With no bypass parameter, the footswitch click leaves the status lamp lit.
    click (editor.footswitch);
    editor.timerCallback();
    EXPECT_EQ (editor.statusLight.level, 1.0f);

    EXPECT_EQ (alphaOf (editor, "gain"), 1.0f);
    EXPECT_NEAR (alphaOf (editor, "tone"), 0.45f, 0.005f);
    EXPECT_EQ (alphaOf (editor, "level"), 1.0f);
    set (pedal, "mode", 1.0f);
    editor.timerCallback();
    EXPECT_EQ (alphaOf (editor, "tone"), 1.0f);
    EXPECT_NEAR (alphaOf (editor, "level"), 0.45f, 0.005f);
}

// The editor of a fresh processor, engaged, with the meter lamp at a fixed
// reading, painted once. The panel body is cached per editor, so only
// separate editors show whether painting itself gives the same pixels.
juce::Image paintOfFreshEditor (const PedalCase& c)
{
    auto processor = c.make();
    pedal::Editor editor (*processor);
    // The meter is set before the tick so the painted lamp shows 0.7.
    processor->meter.store (0.7f);
    editor.timerCallback();
    return vellui::test::render (editor);
}

// A lamp's repaint copies the body: it is drawn once per size of the window.
TEST (PedalEditor, DrawsItsBodyOnceUntilResized)
{
    DriveProcessor drive;
    pedal::Editor editor (drive);
    const auto& body = editor.panel.cachedBody;

    vellui::test::render (editor);
    drive.meter.store (0.7f);
    editor.timerCallback();
    vellui::test::render (editor);
    EXPECT_EQ (body.draws(), 1);

    // 1245 × 750 is 1.5 times the design size. The first render at the new size redraws the body
    // and the second reuses it.
    editor.setSize (1245, 750);
    vellui::test::render (editor);
    vellui::test::render (editor);
    EXPECT_EQ (body.draws(), 2);
}

TEST (PedalEditor, PaintsTheSamePixelsEveryTime)
{
    for (const auto& c : realPedals())
    {
        SCOPED_TRACE (c.name);
        const auto first = paintOfFreshEditor (c);
        // Two separate editors must paint identical images. The helper's bounds at threshold 254
        // must cover the whole image.
        EXPECT_TRUE (vellui::test::identical (first, paintOfFreshEditor (c)));
        EXPECT_EQ (vellui::test::opaqueBounds (first, 254), first.getBounds());
        vellui::test::keepForViewing (first, juce::String (c.name) + "-editor");
    }
}

// Each pedal at its design size on its first preset, with lit lamps, against
// the picture in pedal/tests/golden.
class PedalEditorGolden : public ::testing::TestWithParam<PedalCase>
{
};

TEST_P (PedalEditorGolden, MatchesTheReference)
{
    vellui::test::GoldenFonts fonts;
    // The comparison needs the reference fonts loaded first.
    ASSERT_TRUE (fonts.ready());
    EXPECT_TRUE (vellui::test::matchesGolden (paintOfFreshEditor (GetParam()), vellui::test::goldenFolder(),
                                              GetParam().name));
}

// Each instance is named after its pedal, e.g.
// RealPedals/PedalEditorGolden.MatchesTheReference/drive.
INSTANTIATE_TEST_SUITE_P (RealPedals, PedalEditorGolden, ::testing::ValuesIn (realPedals()),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
