#pragma once

// Presets as host programs, and the bus rule of the effect pedals: shared by
// the framework's processor and the delay, which has its own classes.

#include "pedal/Spec.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace pedal
{

// Returns every parameter of `processor` except "bypass" to its default, then
// sets the preset's values in the preset's order (IDs that name no parameter
// are skipped). Every change notifies the host.
void applyPreset (juce::AudioProcessor& processor,
                  juce::AudioProcessorValueTreeState& parameters,
                  const Preset& preset);

// Stereo out takes stereo or mono in; mono out takes mono in; nothing else.
bool isPedalLayout (const juce::AudioProcessor::BusesLayout& layouts);

// The input side of that rule, applied to a block in place before the
// engine runs: without an input the block is silence, and a mono input is
// copied to the right side of a stereo output.
void spreadInput (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs) noexcept;

} // namespace pedal
