#pragma once

// Pixels a partial repaint left stale. After a change, a window that paints
// only the areas it asked for must show what a paint of the whole window in
// the new state shows. JUCE's software renderer does not draw every shape
// quite alike at every origin, so a few edge pixels of a freshly painted
// area stray from the whole paint; picture comparisons allow for a few.
// A pixel nobody painted is another thing: it still holds what it showed
// before the change, and where the whole paint has moved it away from that,
// the window shows something that is no longer so. One such pixel is a
// fault.
//
// A stray edge pixel may happen to land on its old value too: an edge the
// change brings in, drawn a little off, can miss a pixel that the whole
// paint grazes. Such a pixel is told apart by how far it is off. An edge
// drawn off by a fraction of a pixel moves a pixel by that fraction of the
// step to its neighbours: seen at most 0.17 of the step over every partial
// repaint the editors' tables make (the largest, 28 levels, beside a step
// of 203), and 0.15 (19 levels beside 130) on a drum plate's outline in a
// real window.
// A pixel that kept its old value is stale when the whole paint is more
// than a quarter of that step away from it, and more than a few levels. A
// strip left unpainted is off by the whole change: a drum cell's glow left
// out of its repaint, 11 to 51 levels, a third of the step or more.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vellmark::test
{

// The largest difference of the three colour channels.
inline int channelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

// A pixel kept its old value when it is within this many levels of it...
constexpr int keptLevels = 2;

// ...and is stale when the whole paint is further from that value than
// this many levels and than this share of the whole paint's largest step
// from the pixel to one of its eight neighbours.
constexpr int staleLevels = 8;
constexpr double staleShareOfStep = 0.25;

// For each pixel, row by row, whether it is stale: `before` is the window
// before a change, `shown` the window after the change's repaints, `whole`
// the window painted whole in the new state. Empty when the three are not
// the same size.
inline std::vector<bool> stalePixels (const juce::Image& before, const juce::Image& shown, const juce::Image& whole)
{
    if (! before.isValid() || before.getBounds() != shown.getBounds() || shown.getBounds() != whole.getBounds())
        return {};

    const int width = shown.getWidth(), height = shown.getHeight();
    const juce::Image::BitmapData was (before, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData is (shown, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData painted (whole, juce::Image::BitmapData::readOnly);
    std::vector<bool> stale ((size_t) (width * height), false);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto old = was.getPixelColour (x, y);
            const auto now = painted.getPixelColour (x, y);
            const int moved = channelDifference (now, old);

            if (moved <= staleLevels || channelDifference (is.getPixelColour (x, y), old) > keptLevels)
                continue;

            int step = 0;

            for (int ny = std::max (0, y - 1); ny <= std::min (height - 1, y + 1); ++ny)
                for (int nx = std::max (0, x - 1); nx <= std::min (width - 1, x + 1); ++nx)
                    step = std::max (step, channelDifference (painted.getPixelColour (nx, ny), now));

            stale[(size_t) (y * width + x)] = moved > staleShareOfStep * step;
        }
    }

    return stale;
}

} // namespace vellmark::test
