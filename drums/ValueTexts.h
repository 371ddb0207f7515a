#pragma once

// The texts the drum machine's parameters show for their values (the swing
// shows pedal::pct).

#include <juce_core/juce_core.h>

#include <cmath>

namespace drums
{

// Semitones: "+3.0 st", "0.0 st", "-12.0 st".
inline juce::String semiText (float value, int)
{
    return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " st";
}

// 0..1 shown as 0..10: "4.5".
inline juce::String tenText (float value, int)
{
    return juce::String (value * 10.0f, 1);
}

// "C" near the centre, else "L25", "R40".
inline juce::String panText (float value, int)
{
    if (std::abs (value) < 0.01f)
        return "C";

    return (value < 0.0f ? "L" : "R") + juce::String (juce::roundToInt (std::abs (value) * 100.0f));
}

// Decibels without a sign above zero: "-6.0 dB", "6.0 dB".
inline juce::String volumeText (float value, int)
{
    return juce::String (value, 1) + " dB";
}

} // namespace drums
