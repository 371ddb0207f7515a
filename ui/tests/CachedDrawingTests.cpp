#include "ui/CachedDrawing.h"
#include "ui/WoodPanel.h"
#include "ui/tests/Render.h"

#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{

// Kept at the device's pixel size, the copy lands pixel for pixel on what
// drawing directly gives, at odd scales too; it is drawn once per size.
TEST (CachedDrawing, CopyMatchesDirectDrawingAtEveryScaleAndIsDrawnOncePerSize)
{
    const int w = 300, h = 200;
    const auto draw = [&] (juce::Graphics& g) { vellui::drawWoodPanel (g, w, h); };
    juce::Component owner;
    vellui::CachedDrawing cached { owner, 0 }; // every size drawn at once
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

// A drag's sizes, one soon after another: the first is drawn at once, the
// rest stretch the copy in hand, and the size the drag ends on is drawn once
// it has held still, as sharp as a drawing made there.
TEST (CachedDrawing, DrawsOnceAtTheSizeADragEndsOn)
{
    const int w = 300, h = 200;
    const auto draw = [&] (juce::Graphics& g) { vellui::drawWoodPanel (g, w, h); };
    const int settle = 1000; // far longer than two paints take
    juce::Component owner;
    vellui::CachedDrawing cached { owner, settle };

    const auto at = [&] (float scale, auto&& paint)
    {
        return vellui::test::render (juce::roundToInt (w * scale), juce::roundToInt (h * scale), [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            paint (g);
        });
    };
    const auto cachedAt = [&] (float scale) { return at (scale, [&] (juce::Graphics& g) { cached.paint (g, w, h, draw); }); };

    cachedAt (1.0f);
    cachedAt (1.5f); // a resize on its own: drawn at once
    EXPECT_EQ (cached.draws(), 2);

    const auto stretched = cachedAt (2.0f);
    cachedAt (1.37f);
    EXPECT_EQ (cached.draws(), 2) << "a drag's later sizes are not drawn";
    EXPECT_EQ (vellui::test::opaqueBounds (stretched, 250), stretched.getBounds()) << "the stretched copy covers the panel";

    // The drag goes on for longer than the settling time, a step every
    // quarter of it: its sizes are still not drawn.
    for (const float scale : { 1.6f, 1.8f, 1.2f, 1.9f, 1.37f })
    {
        vellmark::test::runFor (settle / 4);
        cachedAt (scale);
    }

    EXPECT_EQ (cached.draws(), 2) << "drawn before the drag held still";

    // Once it has held still, the owner's next paint draws it at that size.
    juce::Image settled;
    EXPECT_TRUE (vellmark::test::runUntil ([&]
    {
        settled = cachedAt (1.37f);
        return cached.draws() == 3;
    }, 10 * settle));
    EXPECT_EQ (cached.draws(), 3);
    EXPECT_TRUE (vellui::test::identical (at (1.37f, draw), settled));
}

} // namespace
