/*
 * Deterministic test signals and a level measure: seeded uniform noise, a sine, and the rms over a
 * sample range.
 */
#pragma once

// Test signals for the drive pedal's tests.

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace vellmark::test
{

// Uniform noise in [-peak, peak); the same seed gives the same samples, so runs can be compared
// exactly.
inline std::vector<float> noise (int length, float peak, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = (random.nextFloat() * 2.0f - 1.0f) * peak;
    return x;
}

inline std::vector<float> sine (int length, float amplitude, double hz, double sampleRate)
{
    std::vector<float> x ((size_t) length);
    // Phase is computed from the sample index in double, so it does not accumulate error over long
    // signals.
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);
    return x;
}

// Mean square over [from, to), summed in double; from must be below to, and to at most x.size().
inline float rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return (float) std::sqrt (sum / (double) (to - from));
}

} // namespace vellmark::test
