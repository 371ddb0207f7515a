/*
 * Tests vellui::Knob and the geometry helpers it draws with: sweep angles, tick marks, legend
 * items and pictograms. Each parameter kind comes from one ParameterHost layout, and most tests
 * walk a table of cases under SCOPED_TRACE. Mouse input is driven by calling the slider's mouse
 * handlers directly with hand-built MouseEvents, so no window or message loop is needed. Tests
 * that paint set a vellui::LookAndFeel on the knob and clear it again before the end of the scope.
 */
#include "ui/Knob.h"
#include "ui/KnobGeometry.h"
#include "ui/LookAndFeel.h"
#include "tests/support/ParameterHost.h"
#include "ui/tests/Render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Scale = vellui::Knob::Scale;
using vellmark::test::ParameterHost;

constexpr float pi = juce::MathConstants<float>::pi;

// Choice parameters with four and three options, ints spanning 11 and 16 values, and float ranges.
// The default of 5 for "drive" is what the double-click and drag tests expect to return to or
// start from.
juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                         juce::StringArray { "TAPE", "OD", "FUZZ", "CRUSH" }, 0));
    l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "shape", 1 }, "Shape",
                                                         juce::StringArray { "A", "B", "C" }, 0));
    l.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "steps11", 1 }, "Steps", 0, 10, 0));
    l.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "steps16", 1 }, "Length", 1, 16, 16));
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "drive", 1 }, "Drive",
                                                        juce::NormalisableRange<float> (0.0f, 10.0f), 5.0f));
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "tone", 1 }, "Tone",
                                                        juce::NormalisableRange<float> (-12.0f, 12.0f), 0.0f));
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 1 }, "Mix",
                                                        juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    return l;
}

struct SweepCase
{
    const char* id;
    Scale scale;
    int steps;
    // Nonzero values expect a sweep symmetric about 2π, the top of the dial.
    float halfSweepDegrees; // about 12 o'clock; 0 means the 270° sweep from 1.25π
};

TEST (Knob, StepsAndSweepFollowScaleAndRange)
{
    ParameterHost host (layout());

    // The stepped half sweeps fit 30° per gap between steps: four steps have three gaps, so 90°,
    // and three steps give 60°. Eleven steps would give 300°, so 135° shows the cap. The unstepped
    // counts equal maximum − minimum + 1 here: tone −12…12 gives 25, mix 0…1 gives 2.
    const SweepCase cases[] = {
        { "mode", Scale::stepped, 4, 90.0f },        // four choices: 9 to 3 o'clock
        { "shape", Scale::stepped, 3, 60.0f },
        { "mode", Scale::steppedIcons, 4, 90.0f },
        { "steps11", Scale::stepped, 11, 135.0f },   // capped at ±135°
        { "steps16", Scale::stepped, 16, 135.0f },
        { "drive", Scale::zeroToTen, 11, 0.0f },
        { "tone", Scale::bipolar, 25, 0.0f },
        { "mix", Scale::zeroToTen, 2, 0.0f },
        { "steps16", Scale::minMax, 16, 0.0f },
        { "mode", Scale::zeroToTen, 4, 0.0f },       // unstepped scales ignore the steps
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " scale " + juce::String ((int) c.scale));
        vellui::Knob knob (host.state, c.id, "Label", c.scale, {});
        EXPECT_EQ (knob.getSteps(), c.steps);

        const auto rotary = knob.slider.getRotaryParameters();
        EXPECT_TRUE (rotary.stopAtEnd);

        if (c.halfSweepDegrees > 0.0f)
        {
            const float a = juce::degreesToRadians (c.halfSweepDegrees);
            // JUCE rotary angles run clockwise from 12 o'clock, so 2π − a and 2π + a lie the same
            // distance left and right of the top.
            EXPECT_NEAR (rotary.startAngleRadians, 2.0f * pi - a, 1.0e-5f);
            EXPECT_NEAR (rotary.endAngleRadians, 2.0f * pi + a, 1.0e-5f);
        }
        else
        {
            // 1.25π to 2.75π is 270° centred on 2π, leaving the gap at the bottom.
            EXPECT_NEAR (rotary.startAngleRadians, 1.25f * pi, 1.0e-5f);
            EXPECT_NEAR (rotary.endAngleRadians, 2.75f * pi, 1.0e-5f);
        }
    }
}

TEST (Knob, TicksOnePerStepOrElevenWithLongerFifths)
{
    // Four steps sweep ±90° about 2π, so the ticks start at 1.5π and sit 60° apart, all short.
    const auto stepped = vellui::knobTicks (Scale::stepped, 4, vellui::knobSweep (Scale::stepped, 4));
    ASSERT_EQ (stepped.size(), 4u);
    for (size_t i = 0; i < stepped.size(); ++i)
    {
        EXPECT_NEAR (stepped[i].angle, 1.5f * pi + (float) i * pi / 3.0f, 1.0e-5f); // 60° apart
        EXPECT_FLOAT_EQ (stepped[i].length, 3.0f);
    }

    // Unstepped scales get 11 ticks whatever the step count. Indices 0, 5 and 10 are longer, at
    // 4.5, which marks the ends and the middle.
    const auto plain = vellui::knobTicks (Scale::bipolar, 25, vellui::knobSweep (Scale::bipolar, 25));
    ASSERT_EQ (plain.size(), 11u);
    EXPECT_NEAR (plain.front().angle, 1.25f * pi, 1.0e-5f);
    EXPECT_NEAR (plain.back().angle, 2.75f * pi, 1.0e-5f);
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_FLOAT_EQ (plain[i].length, i % 5 == 0 ? 4.5f : 3.0f) << i;

    // Two positions: one at each end.
    const auto two = vellui::knobTicks (Scale::stepped, 2, { 1.0f, 2.0f });
    ASSERT_EQ (two.size(), 2u);
    EXPECT_FLOAT_EQ (two[0].angle, 1.0f);
    EXPECT_FLOAT_EQ (two[1].angle, 2.0f);
}

struct LegendCase
{
    Scale scale;
    int steps;
    juce::StringArray choices;
    double minimum, maximum;
    std::vector<std::pair<juce::String, float>> texts; // text, fraction
    std::vector<std::pair<int, float>> pictograms;      // index, fraction
};

TEST (Knob, LegendPerScale)
{
    // Worked legends: bipolar ±1.004 reads "-1" and "+1", and ±2.5 keeps its half. The minMax ends
    // read toward zero: 4.7 gives "4", 0.5 gives "0", −1.7 gives "-1". Stepped texts sit at i /
    // (steps − 1). steppedIcons turns an empty label, or a step beyond the labels, into a
    // pictogram of that step's index.
    const LegendCase cases[] = {
        { Scale::zeroToTen, 11, {}, 0.0, 1.0,
          { { "0", 0.0f }, { "2", 0.2f }, { "4", 0.4f }, { "6", 0.6f }, { "8", 0.8f }, { "10", 1.0f } }, {} },
        { Scale::bipolar, 25, {}, -12.0, 12.0, { { "-12", 0.0f }, { "0", 0.5f }, { "+12", 1.0f } }, {} },
        { Scale::bipolar, 2, {}, -0.5, 0.5, { { "-0.5", 0.0f }, { "0", 0.5f }, { "+0.5", 1.0f } }, {} },
        { Scale::bipolar, 3, {}, -1.004, 1.004, { { "-1", 0.0f }, { "0", 0.5f }, { "+1", 1.0f } }, {} },
        { Scale::bipolar, 3, {}, -2.5, 2.5, { { "-2.5", 0.0f }, { "0", 0.5f }, { "+2.5", 1.0f } }, {} },
        { Scale::minMax, 49, {}, -24.0, 24.0, { { "-24", 0.0f }, { "24", 1.0f } }, {} },
        { Scale::minMax, 5, {}, 0.5, 4.7, { { "0", 0.0f }, { "4", 1.0f } }, {} },
        { Scale::minMax, 3, {}, -1.7, 0.0, { { "-1", 0.0f }, { "0", 1.0f } }, {} },
        { Scale::stepped, 4, { "TAPE", "OD", "FUZZ", "CRUSH" }, 0.0, 3.0,
          { { "TAPE", 0.0f }, { "OD", 1.0f / 3.0f }, { "FUZZ", 2.0f / 3.0f }, { "CRUSH", 1.0f } }, {} },
        { Scale::stepped, 3, { "A", "B", "C", "D" }, 0.0, 2.0, // more labels than steps
          { { "A", 0.0f }, { "B", 0.5f }, { "C", 1.0f } }, {} },
        { Scale::stepped, 4, { "A", "B" }, 0.0, 3.0, { { "A", 0.0f }, { "B", 1.0f / 3.0f } }, {} },
        { Scale::stepped, 2, { "OFF", "ON" }, 0.0, 1.0, { { "OFF", 0.0f }, { "ON", 1.0f } }, {} },
        { Scale::steppedIcons, 4, { "X", "", "Z" }, 0.0, 3.0,
          { { "X", 0.0f }, { "Z", 2.0f / 3.0f } }, { { 1, 1.0f / 3.0f }, { 3, 1.0f } } },
        { Scale::steppedIcons, 7, {}, 0.0, 6.0, {}, // a seventh step without a label shows nothing
          { { 0, 0.0f }, { 1, 1.0f / 6.0f }, { 2, 2.0f / 6.0f }, { 3, 0.5f }, { 4, 4.0f / 6.0f }, { 5, 5.0f / 6.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("scale " + juce::String ((int) c.scale) + " steps " + juce::String (c.steps));
        // Items are split into texts and pictograms by `pictogram >= 0`, keeping their order
        // within each kind.
        const auto items = vellui::knobLegend (c.scale, c.steps, c.choices, c.minimum, c.maximum);

        std::vector<std::pair<juce::String, float>> texts;
        std::vector<std::pair<int, float>> pictograms;
        for (const auto& item : items)
        {
            if (item.pictogram >= 0)
                pictograms.emplace_back (item.pictogram, item.fraction);
            else
                texts.emplace_back (item.text, item.fraction);
        }

        // ASSERT rather than EXPECT, so the loop below never indexes past either vector.
        ASSERT_EQ (texts.size(), c.texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_EQ (texts[i].first, c.texts[i].first);
            EXPECT_NEAR (texts[i].second, c.texts[i].second, 1.0e-6f);
        }

        ASSERT_EQ (pictograms.size(), c.pictograms.size());
        for (size_t i = 0; i < pictograms.size(); ++i)
        {
            EXPECT_EQ (pictograms[i].first, c.pictograms[i].first);
            EXPECT_NEAR (pictograms[i].second, c.pictograms[i].second, 1.0e-6f);
        }
    }
}

TEST (Knob, PictogramsFitTheirBox)
{
    const juce::Point<float> p (40.0f, 30.0f);
    for (int i = 0; i <= 5; ++i)
    {
        const auto bounds = vellui::knobPictogram (i, p).getBounds();
        // Every valid index gives the same 10 × 6 box centred on p: 40 − 5 = 35 and 30 − 3 = 27.
        EXPECT_EQ (bounds, juce::Rectangle<float> (35.0f, 27.0f, 10.0f, 6.0f)) << i;
    }
    // Indices outside 0…5 give an empty path, matching the seventh legend step that shows nothing.
    EXPECT_TRUE (vellui::knobPictogram (6, p).isEmpty());
    EXPECT_TRUE (vellui::knobPictogram (-1, p).isEmpty());
}

// Builds a two-click event at the slider's centre with no drag and calls mouseDoubleClick
// directly, which triggers the double-click return without a window.
void doubleClick (juce::Slider& slider)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> centre = slider.getLocalBounds().getCentre().toFloat();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f,
                              0.0f, 0.0f, &slider, &slider, now, centre, now, 2, false);
    slider.mouseDoubleClick (e);
}

TEST (Knob, DoubleClickReturnsTheParameterDefaultAfterAPreset)
{
    ParameterHost host (layout());
    // Set before the knob exists: the slider must show 8, yet its double-click target must stay
    // the parameter's default of 5, not the value it found.
    host.set ("drive", 8.0f); // a preset moved it before the editor opened

    vellui::Knob knob (host.state, "drive", "Drive", Scale::zeroToTen, {});
    knob.setBounds (0, 0, 80, 104);
    EXPECT_NEAR (knob.slider.getValue(), 8.0, 1.0e-4);
    EXPECT_TRUE (knob.slider.isDoubleClickReturnEnabled());
    EXPECT_NEAR (knob.slider.getDoubleClickReturnValue(), 5.0, 1.0e-6);

    doubleClick (knob.slider);
    EXPECT_NEAR (host.plain ("drive"), 5.0f, 1.0e-4f);

    // A second round shows the return value does not follow later changes of the parameter.
    host.set ("drive", 2.5f);
    EXPECT_NEAR (knob.slider.getValue(), 2.5, 1.0e-4);
    doubleClick (knob.slider);
    EXPECT_NEAR (host.plain ("drive"), 5.0f, 1.0e-4f);
}

// A drag of 220 pixels, up or to the right, turns a knob through its whole
// range: from the middle, a quarter of that is an eighth of the range.
TEST (Knob, DraggingTwoHundredAndTwentyPixelsTurnsTheWholeRange)
{
    struct Case
    {
        const char* name;
        juce::Point<float> by;
        float drive;
    };

    // With 220 pixels per full range of 10, 55 pixels is 2.5, so 5 moves to 7.5 up or right and to
    // 2.5 down. Dragging 200 pixels up would add about 9.1 and stops at 10.
    for (auto c : { Case { "up", { 0.0f, -55.0f }, 7.5f }, Case { "right", { 55.0f, 0.0f }, 7.5f },
                    Case { "down", { 0.0f, 55.0f }, 2.5f }, Case { "up past the end", { 0.0f, -200.0f }, 10.0f } })
    {
        SCOPED_TRACE (c.name);
        ParameterHost host (layout());
        vellui::Knob knob (host.state, "drive", "Drive", Scale::zeroToTen, {});
        knob.setBounds (0, 0, 80, 104);
        knob.slider.setPopupDisplayEnabled (false, false, nullptr); // its bubble needs a screen

        const auto now = juce::Time::getCurrentTime();
        const auto from = knob.slider.getLocalBounds().getCentre().toFloat();
        // Every event records `from` as the press position, so the slider measures the drag from
        // the press point. The events report a drag in progress.
        const auto event = [&] (juce::Point<float> at)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &knob.slider, &knob.slider, now, from, now, 1, true);
        };

        // The handlers are called in press, drag, release order, since the slider measures each
        // drag from the press that started it.
        knob.slider.mouseDown (event (from));
        knob.slider.mouseDrag (event (from + c.by));
        knob.slider.mouseUp (event (from + c.by));
        EXPECT_NEAR (host.plain ("drive"), c.drive, 1.0e-3f);
    }
}

TEST (Knob, UnknownParameterTurnsHarmlessly)
{
    ParameterHost host (layout());
    vellui::LookAndFeel lnf;
    // "nothing" names no parameter in the layout, so the knob is attached to no parameter.
    vellui::Knob knob (host.state, "nothing", "Ghost", Scale::stepped, { "A", "B" });
    knob.setLookAndFeel (&lnf);
    knob.setBounds (0, 0, 80, 104);

    // The slider keeps its own 0 … 10 range and no double-click default.
    EXPECT_EQ (knob.getSteps(), 11);
    EXPECT_FALSE (knob.slider.isDoubleClickReturnEnabled());

    knob.slider.setValue (7.0);
    doubleClick (knob.slider);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 7.0);
    // "drive" still at its default of 5 shows the unattached knob wrote to no other parameter.
    EXPECT_NEAR (host.plain ("drive"), 5.0f, 1.0e-6f);

    // Even unattached, the knob must still paint something.
    EXPECT_FALSE (vellui::test::opaqueBounds (vellui::test::render (knob)).isEmpty());
    knob.setLookAndFeel (nullptr);
}

TEST (Knob, SliderSitsAboveTheLabelStrip)
{
    ParameterHost host (layout());
    vellui::Knob knob (host.state, "drive", "Drive", Scale::zeroToTen, {});
    knob.setBounds (0, 0, 80, 104);
    // The 64-pixel slider is centred across: (80 − 64) / 2 = 8.
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (8, 15, 64, 64));

    knob.setBounds (0, 0, 104, 10); // a very short knob still centres its slider
    // Across, (104 − 64) / 2 = 20. A knob shorter than the slider places it at a negative y
    // instead of shrinking it.
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (20, -32, 64, 64));
}

TEST (Knob, LooksAsDrawn)
{
    // Renders each scale for viewing; checks only that the label is drawn
    // upper-cased in the bottom strip and nothing else reaches into it.
    ParameterHost host (layout());
    vellui::LookAndFeel lnf;

    const std::tuple<const char*, const char*, Scale, juce::StringArray> knobs[] = {
        { "drive", "Drive", Scale::zeroToTen, {} },
        { "tone", "Tone", Scale::bipolar, {} },
        { "mode", "Mode", Scale::stepped, { "TAPE", "OD", "FUZZ", "CRUSH" } },
        { "shape", "Wave", Scale::steppedIcons, { "", "SAW", "" } },
        { "steps16", "Length", Scale::minMax, {} },
    };

    for (const auto& [id, label, scale, choices] : knobs)
    {
        vellui::Knob knob (host.state, id, label, scale, choices);
        knob.setLookAndFeel (&lnf);
        // Stepped knobs get the wider 104-pixel box.
        knob.setBounds (0, 0, scale == Scale::stepped ? 104 : 80, 104);

        const auto image = vellui::test::render (knob);
        vellui::test::keepForViewing (image, juce::String ("knob_") + id, 4);

        // The bottom strip holds only the label, centred.
        const auto strip = image.getClippedImage ({ 0, 88, knob.getWidth(), 16 });
        const auto ink = vellui::test::opaqueBounds (strip, 0x40);
        EXPECT_FALSE (ink.isEmpty()) << id;
        // The label's ink must be centred within 3 pixels of the knob's middle.
        EXPECT_NEAR (ink.getCentreX(), knob.getWidth() / 2, 3) << id;
        knob.setLookAndFeel (nullptr);
    }
}

} // namespace
