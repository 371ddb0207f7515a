#pragma once

// A melody: up to 32 steps, each a rest or a note given as a scale degree.

#include <array>

namespace pulse
{

struct Step
{
    bool on = false;        // the step sounds a note
    int degree = 0;         // scale degree above the root (the scale's size is the octave)
    float velocity = 0.8f;  // factor 0.15 … 1 of the base velocity
    int length = 1;         // in steps, 1 … 3 (held over following rests)
    bool slide = false;     // held into the next step

    bool operator== (const Step& o) const
    {
        return on == o.on && degree == o.degree && velocity == o.velocity
            && length == o.length && slide == o.slide;
    }

    bool operator!= (const Step& o) const { return ! (*this == o); }
};

struct Pattern
{
    static constexpr int maxSteps = 32;

    int length = 16;
    std::array<Step, maxSteps> steps {};

    bool operator== (const Pattern& o) const { return length == o.length && steps == o.steps; }
    bool operator!= (const Pattern& o) const { return ! (*this == o); }
};

} // namespace pulse
