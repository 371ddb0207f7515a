/*
 * Applies presets as host programs and checks and prepares buses for the pedals, keeping to the
 * stereo and mono rule.
 */
#include "pedal/Programs.h"

namespace pedal
{

void applyPreset (juce::AudioProcessor& processor,
                  juce::AudioProcessorValueTreeState& parameters,
                  const Preset& preset)
{
    // Resetting first means a value the preset omits comes from the default, not from the previous
    // preset; bypass keeps its current setting.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() != "bypass")
                ranged->setValueNotifyingHost (ranged->getDefaultValue());

    for (auto& [id, value] : preset.values)
        if (auto* parameter = parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

bool isPedalLayout (const juce::AudioProcessor::BusesLayout& layouts)
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (out == juce::AudioChannelSet::stereo())
        return in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono();

    if (out == juce::AudioChannelSet::mono())
        return in == juce::AudioChannelSet::mono();

    return false;
}

void spreadInput (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs) noexcept
{
    if (numInputs == 0)
        buffer.clear();
    else if (numInputs == 1 && numOutputs >= 2 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

} // namespace pedal
