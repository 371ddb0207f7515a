#pragma once

// How large a state becomes when the processor that loads it saves it again.

#include "pedal/StateBlob.h"

namespace pedal
{

// True when `tree`, read from a text of `textBytes` bytes, loaded by the
// processor whose parameters are `parameters` and saved again with
// `rootAttributes`, stays within StateTextLimits: its elements, with a child
// added for each parameter that has none; the attributes of each, with the
// root attributes and a "value" on each parameter's child; and the bytes of
// its text as JUCE writes it. What the processor writes itself is counted at
// the most it can take, so a state saved from an accepted one is accepted
// again.
bool fitsWhenSaved (const juce::ValueTree& tree, std::size_t textBytes,
                    const juce::AudioProcessorValueTreeState& parameters,
                    std::initializer_list<StateAttribute> rootAttributes);

} // namespace pedal
