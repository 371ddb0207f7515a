#pragma once

// The rotary control of every panel: a rotary slider bound to one parameter,
// with tick marks and a legend around it and its label underneath. The knob
// body is drawn by the look-and-feel. Dim a knob with setAlpha.

#include "ui/KnobScale.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vellui
{

class Knob : public juce::Component
{
public:
    using Scale = KnobScale;

    // Binds to `parameterId` of `state` when the state holds it; otherwise the
    // knob turns without effect. `choices` labels the steps of the stepped
    // scales (empty for the others).
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
          const juce::String& label, Scale scale, juce::StringArray choices);
    ~Knob() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Scale getScale() const noexcept { return scale; }
    int getSteps() const noexcept { return steps; }
    const juce::String& getLabel() const noexcept { return label; }
    const juce::StringArray& getChoices() const noexcept { return choices; }
    float getRadius() const noexcept { return radius; }

    // The rotary control; editors may reach it, e.g. to give it a tooltip.
    juce::Slider slider;

private:
    juce::String label;
    Scale scale;
    juce::StringArray choices;
    int steps = 11;
    float radius = 21.0f;
    // Declared last: goes first, while the slider still exists.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    juce::Point<float> bodyCentre() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace vellui
