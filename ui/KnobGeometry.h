#pragma once

// What a rotary knob draws around itself, as plain functions of its scale,
// its number of positions and its range: the sweep, the tick marks, the
// legend and the pictograms of the icon scale.

#include "ui/KnobScale.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace vellui
{

// Rotary start and end angles in radians, 0 at 12 o'clock, clockwise.
struct KnobSweep
{
    float start = 0.0f;
    float end = 0.0f;
};

struct KnobTick
{
    float angle = 0.0f;  // radians, as the sweep
    float length = 0.0f; // pixels
};

// One legend entry: a text, or (when `pictogram` is 0 … 5) one of the icon
// scale's pictograms, at `fraction` of the sweep.
struct LegendItem
{
    juce::String text;
    float fraction = 0.0f;
    int pictogram = -1;
};

// Stepped scales sweep 60° per step symmetrically about the top, at most
// ±135°; the others sweep 270° from lower left to lower right.
KnobSweep knobSweep (KnobScale scale, int steps);

// One tick per step on the stepped scales, else eleven (0, 5 and 10 longer).
std::vector<KnobTick> knobTicks (KnobScale scale, int steps, KnobSweep sweep);

// The legend entries for a knob whose slider runs from `minimum` to `maximum`.
std::vector<LegendItem> knobLegend (KnobScale scale, int steps, const juce::StringArray& choices,
                                    double minimum, double maximum);

// Pictogram `index` (0 … 5) as an open polyline in a 10 × 6 box centred on
// `centre`; an empty path for any other index.
juce::Path knobPictogram (int index, juce::Point<float> centre);

} // namespace vellui
