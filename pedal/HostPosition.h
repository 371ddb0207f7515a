#pragma once

// What the host's play head reports for a block, with a tempo or position
// that is not a finite number counted as not reported. Each program applies
// its own defaults and limits on top.

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace pedal
{

struct HostPosition
{
    std::optional<double> bpm;
    std::optional<double> ppq; // block start in quarter notes
    std::optional<juce::AudioPlayHead::TimeSignature> signature;
    bool playing = false;      // as the host reports it, position or not
};

HostPosition readHostPosition (juce::AudioPlayHead* playHead);

} // namespace pedal
