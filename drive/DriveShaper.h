#pragma once

// The four drive characters, applied to the four-times oversampled signal.

#include <algorithm>
#include <cmath>

namespace vellmark::drive
{

enum Mode : int
{
    tape      = 0,
    overdrive = 1, // also every value that names no other mode
    fuzz      = 2,
    crush     = 3
};

// tanh to within 4e-7 over the whole line: a rational function that the
// compiler can vectorise, where std::tanh would dominate the engine's cost.
inline float fastTanh (float x) noexcept
{
    x = std::min (std::max (x, -7.99881172f), 7.99881172f);
    const auto x2 = x * x;

    auto p = x2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
    p = x2 * p + -8.60467152213735e-11f;
    p = x2 * p + 5.12229709037114e-08f;
    p = x2 * p + 1.48572235717979e-05f;
    p = x2 * p + 6.37261928875436e-04f;
    p = x2 * p + 4.89352455891786e-03f;
    p = x * p;

    auto q = x2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
    q = x2 * q + 2.26843463243900e-03f;
    q = x2 * q + 4.89352518554385e-03f;

    return p / q;
}

// Soft, symmetrical saturation.
inline float tapeShape (float u) noexcept
{
    return fastTanh (0.8f * u);
}

// Full tanh on the positive side, a gentler and lower knee on the negative.
inline float overdriveShape (float u) noexcept
{
    const auto positive = u >= 0.0f;
    const auto t = fastTanh (positive ? u : 0.75f * u);
    return positive ? t : t / 0.75f * 0.9f;
}

// A hard rational clipper that flattens completely at |1.5 u| = 3.
inline float fuzzShape (float u) noexcept
{
    const auto v = std::min (std::max (1.5f * u, -3.0f), 3.0f);
    return 0.9f * v * (27.0f + v * v) / (27.0f + 9.0f * v * v);
}

// Shapes `n` samples in place with u = sample + bias, in Tape, Overdrive or
// Fuzz (Crush is the Crusher's).
void shapeBlock (int mode, float* samples, int n, float bias) noexcept;

// Crush: a sample-and-hold at the crush rate and a quantiser of the tanh of
// the held input. One phase serves every channel.
struct Crusher
{
    float holdPhase = 0.0f; // in oversampled samples
    float held[2] {};

    void reset() noexcept
    {
        holdPhase = 0.0f;
        held[0] = held[1] = 0.0f;
    }

    // holdLength: oversampled samples per held value (at least 1);
    // steps: quantiser steps per unit, 2^(bits - 1).
    void process (float* const* channels, int numChannels, int n,
                  float bias, float holdLength, float steps) noexcept;
};

} // namespace vellmark::drive
