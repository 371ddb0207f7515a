#pragma once

// The melody seed runs from 1 to 9999 and steps round: before 1 comes 9999.

#include <algorithm>

namespace pulse
{

constexpr int minSeed = 1;
constexpr int maxSeed = 9999;

// The seed a raw parameter value stands for, whatever the value.
constexpr int seedFrom (float value)
{
    if (! (value >= (float) minSeed))
        return minSeed;

    return value >= (float) maxSeed ? maxSeed : (int) value;
}

constexpr int previousSeed (int seed)
{
    seed = std::clamp (seed, minSeed, maxSeed);
    return seed > minSeed ? seed - 1 : maxSeed;
}

constexpr int nextSeed (int seed)
{
    seed = std::clamp (seed, minSeed, maxSeed);
    return seed < maxSeed ? seed + 1 : minSeed;
}

} // namespace pulse
