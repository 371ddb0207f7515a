#pragma once

// Float parameters and the value texts shared by the pedals, the delay and the
// melody sequencer.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <utility>

namespace pedal
{

using ValueFormatter = std::function<juce::String (float, int)>;

// "+6.0 dB", "0.0 dB", "-12.5 dB". The sign comes from the unrounded value.
inline juce::String dB (float value, int /*maximumStringLength*/)
{
    return (value > 0.0f ? "+" : "") + juce::String ((double) value, 1) + " dB";
}

// "50 %". The product is formed in single precision and rounded ties-to-even.
inline juce::String pct (float value, int /*maximumStringLength*/)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + " %";
}

// "+25 %", "-30 %", "0 %".
inline juce::String bip (float value, int /*maximumStringLength*/)
{
    return (value > 0.0f ? "+" : "") + juce::String (juce::roundToInt (value * 100.0f)) + " %";
}

// Appends float parameters to a layout under construction:
//
//     pedal::FloatParameterAdder addFloatParameter { layout };
//     addFloatParameter ("drive", "Drive", { 0.0f, 1.0f }, 0.5f, pedal::pct);
struct FloatParameterAdder
{
    juce::AudioProcessorValueTreeState::ParameterLayout& layout;

    void operator() (const char* id,
                     const char* name,
                     juce::NormalisableRange<float> range,
                     float defaultValue,
                     ValueFormatter formatter) const
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 },
            name,
            range,
            defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (formatter))));
    }
};

} // namespace pedal
