#pragma once

// The dry/wet law of the effect engines: up to mix 0.5 the dry stays full and
// the wet rises; above it the wet stays full and the dry falls. A bypassed
// engine (engaged 0) keeps the dry at full level whatever the mix.

#include <algorithm>

namespace pedal
{

struct MixGains
{
    float dry = 1.0f;
    float wet = 0.0f;
};

inline MixGains mixLaw (float mix, float engaged) noexcept
{
    return { 1.0f + engaged * (std::min (2.0f * (1.0f - mix), 1.0f) - 1.0f),
             std::min (2.0f * mix, 1.0f) };
}

} // namespace pedal
