#pragma once

// The melody generator: a seed and a few character amounts give the same
// pattern every time. Pure and allocation-free, so the audio thread may call
// it whenever a setting changes.

#include "pulse/Pattern.h"

namespace pulse
{

struct GenParams
{
    int seed = 1;
    int steps = 16;          // pattern length as set (folded into 1 … 32)
    int scale = 0;           // index into scales()
    int range = 2;           // melodic range in octaves
    float density = 0.65f;   // how many steps sound
    float contour = 0.35f;   // how often the melody leaps
    float repetition = 0.6f; // how much the second half repeats the first
    float octaveJump = 0.15f;
    float ties = 0.25f;
    float slide = 0.1f;
    float accent = 0.5f;     // depth of the velocity accents

    // Floats compare by value, so a NaN never equals anything.
    bool operator== (const GenParams& o) const
    {
        return seed == o.seed && steps == o.steps && scale == o.scale && range == o.range
            && density == o.density && contour == o.contour && repetition == o.repetition
            && octaveJump == o.octaveJump && ties == o.ties && slide == o.slide && accent == o.accent;
    }

    bool operator!= (const GenParams& o) const { return ! (*this == o); }
};

Pattern generate (const GenParams& params);

} // namespace pulse
