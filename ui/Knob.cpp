/*
 * Builds a rotary slider bound to one parameter, sizes it around the knob body and paints ticks,
 * legend and label around it. The constructor counts steps from the slider's range, takes the
 * sweep from knobSweep and gives it to the slider. paint reads that sweep back from the slider, so
 * the marks line up with the body the look-and-feel draws.
 */
#include "ui/Knob.h"

#include "ui/Colours.h"
#include "ui/Font.h"
#include "ui/KnobGeometry.h"

#include <cmath>

namespace vellui
{

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
            const juce::String& labelText, Scale scaleToUse, juce::StringArray stepChoices)
    : label (labelText),
      scale (scaleToUse),
      choices (std::move (stepChoices))
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseDragSensitivity (220);
    slider.setPopupDisplayEnabled (true, true, nullptr, 900);
    addAndMakeVisible (slider);

    if (auto* parameter = state.getParameter (parameterId))
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);

        // Double-click (or alt-click) returns to the parameter's own default,
        // wherever a preset has moved it since.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }

    // Must follow the attachment, which gives the slider the parameter's range; a range 0 to 3
    // gives lround(3) + 1 = 4 steps.
    steps = (int) std::lround (slider.getMaximum() - slider.getMinimum()) + 1;

    const auto sweep = knobSweep (scale, steps);
    slider.setRotaryParameters (sweep.start, sweep.end, true);
}

Knob::~Knob() = default;

juce::Point<float> Knob::bodyCentre() const
{
    // Centre of the area above the 16-pixel label strip, moved 3 pixels down; a height of 80 gives
    // y = 32 + 3 = 35.
    return { (float) getWidth() * 0.5f, ((float) getHeight() - 16.0f) * 0.5f + 3.0f };
}

void Knob::resized()
{
    // A square of 2r + 22 pixels (64 for radius 21), so the look-and-feel's R = 64 / 2 − 11 comes
    // back to the knob's radius.
    const int side = (int) (2.0f * radius + 22.0f);
    const auto c = bodyCentre().toInt(); // truncated
    slider.setBounds (c.x - side / 2, c.y - side / 2, side, side);
}

void Knob::paint (juce::Graphics& g)
{
    const float r = radius;
    const auto o = bodyCentre();
    const auto rotary = slider.getRotaryParameters();
    // Reading the angles back from the slider keeps ticks and legend on whatever sweep it
    // currently holds.
    const KnobSweep sweep { rotary.startAngleRadians, rotary.endAngleRadians };

    // Unit vector for an angle measured clockwise from 12 o'clock, with y growing downwards.
    const auto along = [] (float angle) { return juce::Point<float> (std::sin (angle), -std::cos (angle)); };

    // Ticks.
    g.setColour (colours::creamDim);
    for (const auto& tick : knobTicks (scale, steps, sweep))
    {
        const auto u = along (tick.angle);
        g.drawLine (juce::Line<float> (o + u * (r + 4.0f), o + u * (r + 4.0f + tick.length)), 1.0f);
    }

    // Legend.
    const bool icons = scale == Scale::steppedIcons;
    // The icon legend sits one pixel closer, and each radius is wider than it is tall, so the
    // legend lies on an ellipse.
    const float rx = icons ? r + 13.5f : r + 14.5f;
    const float ry = icons ? r + 11.5f : r + 12.5f;
    const float boxWidth = icons ? 26.0f : 34.0f;

    g.setColour (colours::cream.withAlpha ((juce::uint8) 0xcc));
    g.setFont (font (8.5f, true, 0.0f));

    for (const auto& item : knobLegend (scale, steps, choices, slider.getMinimum(), slider.getMaximum()))
    {
        const float theta = sweep.start + item.fraction * (sweep.end - sweep.start);
        const juce::Point<float> p (o.x + std::sin (theta) * rx, o.y - std::cos (theta) * ry);

        // A pictogram index of 0 or more draws an icon, and the entry's text is then ignored.
        if (item.pictogram >= 0)
            g.strokePath (knobPictogram (item.pictogram, p), juce::PathStrokeType (1.1f));
        else
            g.drawText (item.text, juce::Rectangle<float> (boxWidth, 11.0f).withCentre (p),
                        juce::Justification::centred, false);
    }

    // Label in the bottom strip.
    const int strip = juce::jmin (getHeight(), 16);
    g.setColour (colours::cream);
    g.setFont (font (10.0f, true, 0.06f));
    g.drawText (label.toUpperCase(), juce::Rectangle<int> (0, getHeight() - strip, getWidth(), strip),
                juce::Justification::centred, false);
}

} // namespace vellui
