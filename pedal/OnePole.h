#pragma once

// The one-pole coefficients of the effect engines: k in s ← s + (x − s) k,
// worked out in double precision and rounded to float once. (The reverb
// works its own out in float: its sound depends on that rounding.)

#include <cmath>

namespace pedal
{

// For a time constant in seconds.
inline float timeCoefficient (double seconds, double sampleRate) noexcept
{
    return (float) (1.0 - std::exp (-1.0 / (seconds * sampleRate)));
}

// For a corner frequency in Hz.
inline float frequencyCoefficient (double hz, double sampleRate) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    return (float) (1.0 - std::exp (-twoPi * hz / sampleRate));
}

} // namespace pedal
