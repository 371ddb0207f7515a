#pragma once

// The sequencer's random stream: xorshift64* with a fixed seeding, giving
// floats in [0, 1) with 24 significant bits. The same seed gives the same
// numbers on every machine.

#include <cstdint>

namespace pulse
{

struct Rng
{
    std::uint64_t state;

    explicit Rng (std::uint64_t x) : state (x * 0x9E3779B97F4A7C15ull + 0x6FECC3EC50DD6918ull) {}

    float next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return (float) ((state * 0x2545F4914F6CDD1Dull) >> 40) * 0x1p-24f;
    }
};

} // namespace pulse
