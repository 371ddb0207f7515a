#include "ui/CachedDrawing.h"
#include "ui/WoodPanel.h"
#include "ui/tests/Render.h"

#include <gtest/gtest.h>

namespace
{

// Kept at the device's pixel size, the copy lands pixel for pixel on what
// drawing directly gives, at odd scales too; it is drawn once per size.
TEST (CachedDrawing, CopyMatchesDirectDrawingAtEveryScaleAndIsDrawnOncePerSize)
{
    const int w = 300, h = 200;
    const auto draw = [&] (juce::Graphics& g) { vellui::drawWoodPanel (g, w, h); };
    vellui::CachedDrawing cached;
    int draws = 0;

    for (const float scale : { 1.0f, 1.37f, 2.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (scale);
        const auto scaled = [&] (auto&& paint)
        {
            return vellui::test::render (juce::roundToInt (w * scale), juce::roundToInt (h * scale), [&] (juce::Graphics& g)
            {
                g.addTransform (juce::AffineTransform::scale (scale));
                paint (g);
            });
        };

        const auto direct = scaled (draw);
        const auto first = scaled ([&] (juce::Graphics& g) { cached.paint (g, w, h, draw); });
        const auto again = scaled ([&] (juce::Graphics& g) { cached.paint (g, w, h, draw); });

        EXPECT_EQ (cached.draws(), ++draws);
        EXPECT_TRUE (vellui::test::identical (direct, first));
        EXPECT_TRUE (vellui::test::identical (first, again));
    }
}

} // namespace
