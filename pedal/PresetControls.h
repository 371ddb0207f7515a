#pragma once

// The preset box and the "<" and ">" arrows of the pedal panels. A state
// file can leave the current program anywhere in the int range, so nothing
// here adds to it in int.

#include <juce_audio_processors/juce_audio_processors.h>

namespace pedal
{

// Fills `box` with the processor's programs: item ID index + 1, programs
// with an empty name get no item.
void fillPresetBox (juce::ComboBox& box, juce::AudioProcessor& processor);

// Selects the processor's current program in `box` without notification,
// only when the box shows something else.
void showCurrentProgram (juce::ComboBox& box, juce::AudioProcessor& processor);

// `sum` mod `count` (the remainder of truncating division, so its sign is
// the sum's), or -1 when there are no programs. The arrows pass sums such
// as current + count − 1, formed in 64 bits.
int wrapProgram (long long sum, int count) noexcept;

} // namespace pedal
