#pragma once

// One-pole coefficients of the reverb engine, computed once per block.

#include <cmath>

namespace vellmark::reverb
{

constexpr float twoPi = 6.28318530718f;

// Low-pass of corner `cornerHz`: s += (x - s) * k; the high-pass output is x - s.
inline float onePole (float cornerHz, float sampleRate) noexcept
{
    return 1.0f - std::exp (-twoPi * cornerHz / sampleRate);
}

// Smoother with time constant `seconds`: s += (target - s) * k once per sample.
inline float timeConstant (float seconds, float sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / (seconds * sampleRate));
}

} // namespace vellmark::reverb
