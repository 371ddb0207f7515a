#pragma once

// Signals and measurements for the reverb engine tests.

#include "spring/ReverbEngine.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vellmark::test
{

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t length = 0) : left (length, 0.0f), right (length, 0.0f) {}
    size_t size() const { return left.size(); }
};

// Uniform noise of the given peak, different on the two sides.
inline Stereo noise (size_t length, float peak, int seed = 1)
{
    juce::Random random (seed);
    Stereo s (length);
    for (size_t i = 0; i < length; ++i)
    {
        s.left[i] = (random.nextFloat() * 2.0f - 1.0f) * peak;
        s.right[i] = (random.nextFloat() * 2.0f - 1.0f) * peak;
    }
    return s;
}

inline Stereo impulse (size_t length)
{
    Stereo s (length);
    s.left[0] = s.right[0] = 1.0f;
    return s;
}

// Processes `signal` in place in blocks of `block` samples.
inline void render (reverb::Engine& engine, Stereo& signal, const reverb::Params& params, int block = 512)
{
    for (size_t start = 0; start < signal.size(); start += (size_t) block)
    {
        const auto n = (int) std::min ((size_t) block, signal.size() - start);
        engine.process (signal.left.data() + start, signal.right.data() + start, n, params);
    }
}

inline Stereo rendered (reverb::Engine& engine, Stereo signal, const reverb::Params& params, int block = 512)
{
    render (engine, signal, params, block);
    return signal;
}

// Root mean square of both sides over [from, to) samples.
inline double rms (const Stereo& s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) s.left[i] * s.left[i] + (double) s.right[i] * s.right[i];
    return std::sqrt (sum / (2.0 * (double) std::max<size_t> (1, to - from)));
}

inline double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

// Index of the first sample that is not exactly zero, or -1.
inline int firstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return (int) i;
    return -1;
}

// Wet-only settings with a fixed modulation, for measuring the reverb itself.
inline reverb::Params wetOnly (int type)
{
    reverb::Params p;
    p.type = type;
    p.mix = 1.0f;
    p.mod = 0.0f;
    p.lowcut = 20.0f;
    p.tone = 1.0f;
    return p;
}

} // namespace vellmark::test
