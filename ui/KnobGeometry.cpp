/*
 * Computes a knob's sweep, tick marks, legend entries and icon paths from its scale, step count
 * and range, keeping no state. Stepped scales put one mark per step, with spacing dividing n
 * positions into n − 1 gaps; the other scales use eleven ticks over a fixed 270°. Each legend
 * entry carries a fraction of the sweep, which Knob turns into an angle with the same sweep it
 * gives the slider.
 */
#include "ui/KnobGeometry.h"

#include <cmath>

namespace vellui
{
namespace
{

bool isStepped (KnobScale scale)
{
    return scale == KnobScale::stepped || scale == KnobScale::steppedIcons;
}

// Fraction divisor for n evenly spaced positions.
int spacing (int n)
{
    // For one or two positions the divisor stays 1: two steps land at fractions 0 and 1, and
    // nothing divides by zero.
    return n >= 3 ? n - 1 : 1;
}

juce::String bipolarMagnitude (double maximum)
{
    // A maximum within 0.01 of a whole number prints without decimals (12.004 gives "12"); any
    // other prints with one decimal (2.5 gives "2.5").
    const double rounded = std::round (maximum); // halves away from zero

    if (std::abs (maximum - rounded) < 0.01)
        return juce::String ((juce::int64) rounded);

    return juce::String (maximum, 1);
}

} // namespace

KnobSweep knobSweep (KnobScale scale, int steps)
{
    const float pi = juce::MathConstants<float>::pi;

    if (isStepped (scale))
    {
        // Half the sweep, 30° per gap and at most 135°: 4 steps give 90°, running from 270° to
        // 450° through 12 o'clock.
        const float a = juce::degreesToRadians (juce::jmin (30.0f * (float) (steps - 1), 135.0f));
        return { 2.0f * pi - a, 2.0f * pi + a };
    }

    // 225° (lower left) to 495° (lower right); the end is kept above the start.
    return { 1.25f * pi, 2.75f * pi };
}

std::vector<KnobTick> knobTicks (KnobScale scale, int steps, KnobSweep sweep)
{
    const bool stepped = isStepped (scale);
    const int n = stepped ? steps : 11;
    const int d = spacing (n);

    std::vector<KnobTick> ticks;
    // jmax keeps a negative step count from reserving a huge size.
    ticks.reserve ((size_t) juce::jmax (0, n));

    for (int i = 0; i < n; ++i)
    {
        const float angle = sweep.start + (float) i * (sweep.end - sweep.start) / (float) d;
        // Indices 0, 5 and 10 get the longer tick on unstepped scales.
        const float length = stepped ? 3.0f : ((i % 5) == 0 ? 4.5f : 3.0f);
        ticks.push_back ({ angle, length });
    }

    return ticks;
}

std::vector<LegendItem> knobLegend (KnobScale scale, int steps, const juce::StringArray& choices,
                                    double minimum, double maximum)
{
    std::vector<LegendItem> items;

    switch (scale)
    {
        case KnobScale::zeroToTen:
            // Six labels at fractions 0, 0.2 … 1, one on every second tick.
            for (int i = 0; i <= 5; ++i)
                items.push_back ({ juce::String (2 * i), 0.2f * (float) i });
            break;

        case KnobScale::bipolar:
        {
            const auto n = bipolarMagnitude (maximum);
            items.push_back ({ "-" + n, 0.0f });
            items.push_back ({ "0", 0.5f });
            items.push_back ({ "+" + n, 1.0f });
            break;
        }

        case KnobScale::stepped:
        {
            const int d = spacing (steps);
            // Stops at whichever runs out first, steps or choices.
            for (int i = 0; i < steps && i < choices.size(); ++i)
                items.push_back ({ choices[i], (float) i / (float) d });
            break;
        }

        case KnobScale::steppedIcons:
        {
            const int d = spacing (steps);
            for (int i = 0; i < steps; ++i)
            {
                const float f = (float) i / (float) d;

                // A label wins; an unlabelled step past index 5 gets no entry, since only six
                // pictograms exist.
                if (i < choices.size() && choices[i].isNotEmpty())
                    items.push_back ({ choices[i], f });
                else if (i <= 5)
                    items.push_back ({ {}, f, i });
            }
            break;
        }

        case KnobScale::minMax:
            // The casts truncate toward zero, so −2.7 shows as −2.
            items.push_back ({ juce::String ((juce::int64) minimum), 0.0f });
            items.push_back ({ juce::String ((juce::int64) maximum), 1.0f });
            break;
    }

    return items;
}

juce::Path knobPictogram (int index, juce::Point<float> centre)
{
    // Corners of a 10 × 6 box: x offsets from its left edge, each point high
    // (top edge) or low (bottom edge).
    struct Corner { float x; bool high; };
    static const std::vector<Corner> shapes[] = {
        { { 0, false }, { 5, true }, { 10, false } },                                   // peak
        { { 0, false }, { 8, true }, { 10, false } },                                   // slow rise, quick fall
        { { 0, false }, { 10, true }, { 10, false } },                                  // ramp up, drop
        { { 0, false }, { 0, true }, { 5, true }, { 5, false }, { 10, false } },        // square
        { { 0, false }, { 0, true }, { 3, true }, { 3, false }, { 10, false } },        // pulse
        { { 0, false }, { 0, true }, { 1.2f, true }, { 1.2f, false }, { 10, false } },  // narrow pulse
    };

    juce::Path path;

    // Any index outside the table returns the empty path instead of reading past it.
    if (index < 0 || index >= (int) std::size (shapes))
        return path;

    const float x0 = centre.x - 5.0f;
    const float y0 = centre.y - 3.0f;
    bool first = true;

    for (const auto& corner : shapes[index])
    {
        // High corners sit on the box's top edge, low ones 6 pixels below.
        const juce::Point<float> p (x0 + corner.x, corner.high ? y0 : y0 + 6.0f);

        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);

        first = false;
    }

    return path;
}

} // namespace vellui
