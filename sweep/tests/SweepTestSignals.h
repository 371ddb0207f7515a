#pragma once

// Test signals for the sweep pedal's tests.

#include <random>
#include <vector>

namespace vellmark::test
{

// Uniform noise within ±amplitude, the same for the same seed.
inline std::vector<float> noise (int length, unsigned seed, float amplitude)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = dist (random);
    return x;
}

} // namespace vellmark::test
