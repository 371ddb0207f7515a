#pragma once

// Where things sit on the step grid, in the grid's own pixels: one row per
// voice, each with its name plate and sixteen step cells in four groups of
// four, and the step numbers under the last row. All bounds are half-open:
// a point on the right or bottom edge belongs to the next thing.

#include "drums/DrumEngine.h"
#include "drums/Sequencer.h"

#include <juce_graphics/juce_graphics.h>

namespace drums::grid
{

constexpr int width = 1120;
constexpr int height = 342;

// Left edge of step s: 58 px apart, and each group of four 10 px further on.
constexpr float cellX (int step) noexcept
{
    return 153.0f + 58.0f * (float) step + 10.0f * (float) (step / 4);
}

constexpr float rowY (int row) noexcept { return 40.0f * (float) row; }

inline juce::Rectangle<float> plateBounds (int row) { return { 0.0f, rowY (row) + 3.0f, 138.0f, 34.0f }; }
inline juce::Rectangle<float> cellBounds (int row, int step) { return { cellX (step), rowY (row) + 5.0f, 52.0f, 30.0f }; }
inline juce::Rectangle<float> stepNumberBounds (int step) { return { cellX (step), 324.0f, 52.0f, 14.0f }; }

// Where an on or accent cell's glow reaches.
inline juce::Rectangle<float> glowBounds (int row, int step) { return { cellX (step) - 3.0f, rowY (row) + 2.0f, 58.0f, 36.0f }; }

// The activity lamp on a name plate.
inline juce::Rectangle<float> lampBounds (int row) { return { 9.0f, rowY (row) + 15.0f, 10.0f, 10.0f }; }

struct Cell
{
    int row = -1, step = -1; // -1: no cell

    bool isValid() const noexcept { return row >= 0; }
    bool operator== (const Cell& other) const noexcept { return row == other.row && step == other.step; }
};

// The row whose name plate holds `p`, or -1.
inline int plateAt (juce::Point<float> p)
{
    for (int r = 0; r < numVoices; ++r)
        if (plateBounds (r).contains (p))
            return r;

    return -1;
}

// The cell holding `p`; none in the gaps, on the plates or the step numbers.
inline Cell cellAt (juce::Point<float> p)
{
    for (int r = 0; r < numVoices; ++r)
        for (int s = 0; s < numSteps; ++s)
            if (cellBounds (r, s).contains (p))
                return { r, s };

    return {};
}

} // namespace drums::grid
