#include "ui/PanelDrawing.h"
#include "ui/WoodPanel.h"
#include "ui/tests/Render.h"

#include <gtest/gtest.h>

namespace
{

juce::Image panel (int w, int h)
{
    return vellui::test::render (w, h, [&] (juce::Graphics& g) { vellui::drawWoodPanel (g, w, h); });
}

TEST (WoodPanel, SameSizeSamePixels)
{
    const auto first = panel (300, 200);
    EXPECT_TRUE (vellui::test::identical (first, panel (300, 200)));
    EXPECT_EQ (vellui::test::opaqueBounds (first, 254), first.getBounds()); // fully opaque
}

TEST (WoodPanel, CheeksDifferAndShadeTheFace)
{
    const int w = 300, h = 548;
    const auto image = panel (w, h);

    // The right cheek continues the left one's random sequence.
    const auto left = image.getClippedImage ({ 0, 0, 26, h });
    const auto right = image.getClippedImage ({ w - 26, 0, 26, h });
    EXPECT_FALSE (vellui::test::identical (left, right));

    // Both are wood (red over blue), the face between them is near-black.
    for (const int x : { 10, w - 16 })
    {
        const auto wood = image.getPixelAt (x, 300);
        EXPECT_GT (wood.getRed(), wood.getBlue() + 20) << x;
    }

    // Left shadow reaches 10 px into the face, the right one 4 px: next to
    // each cheek a column of the face is darker than one further in, taken
    // down its whole height so that the grain does not decide it.
    const auto faceAt = [&] (int x)
    {
        float sum = 0.0f;

        for (int y = 0; y < h; ++y)
            sum += image.getPixelAt (x, y).getBrightness();

        return sum / (float) h;
    };
    EXPECT_LT (faceAt (26), faceAt (37));
    EXPECT_LT (faceAt (w - 27), faceAt (w - 40));
}

TEST (WoodPanel, RepaintingPartOfThePanelDrawsTheSamePixels)
{
    // Editors repaint small areas (a lamp, a cell); the cheeks outside them
    // are skipped, and the right cheek still gets its own grain.
    const int w = 300, h = 200;
    const auto whole = panel (w, h);

    for (const auto area : { juce::Rectangle<int> (w - 40, 0, 40, h), juce::Rectangle<int> (100, 50, 30, 20),
                             juce::Rectangle<int> (0, 120, 40, 80), juce::Rectangle<int> (20, 0, w - 40, 10) })
    {
        const auto again = vellui::test::repaintedOver (whole, area, 1.0, [&] (juce::Graphics& g) { vellui::drawWoodPanel (g, w, h); });

        EXPECT_LE (vellui::test::maxChannelDifference (whole, again), 2) << area.toString();
    }
}

TEST (WoodPanel, NarrowAndEmptyPanelsDrawSafely)
{
    // 40 px wide: the left cheek takes 26, the right one the 14 that remain,
    // and no face shows between them.
    const auto narrow = panel (40, 30);
    vellui::test::keepForViewing (narrow, "wood_panel_narrow", 8);
    EXPECT_EQ (vellui::test::opaqueBounds (narrow, 254), narrow.getBounds());

    for (int x = 0; x < 40; ++x)
    {
        const auto pixel = narrow.getPixelAt (x, 20);
        EXPECT_GT (pixel.getRed(), pixel.getBlue() + 8) << "wood at " << x;
    }

    // Each cheek starts with its lit edge: the right one at 26, right after
    // the left one's dark edge.
    const auto brightness = [&] (int x) { return narrow.getPixelAt (x, 20).getBrightness(); };
    EXPECT_GT (brightness (0), brightness (1) + 0.05f);
    EXPECT_GT (brightness (26), brightness (25) + 0.3f);
    EXPECT_GT (brightness (26), brightness (27) + 0.05f);

    // An empty panel draws nothing at all.
    const auto empty = vellui::test::render (10, 10, [] (juce::Graphics& g) { vellui::drawWoodPanel (g, 0, 0); });
    EXPECT_TRUE (vellui::test::opaqueBounds (empty).isEmpty());
}

TEST (WoodPanel, WithScrewsAndTitle)
{
    // For viewing: the body as the wooden panels dress it.
    const auto image = vellui::test::render (420, 300, [] (juce::Graphics& g) {
        vellui::drawWoodPanel (g, 420, 300);
        vellui::drawScrew (g, { 36.0f, 10.0f }, 0.0011f, 0.84f, true);
        vellui::drawScrew (g, { 384.0f, 10.0f }, 2.904f, 0.84f, true);
        vellui::drawScrew (g, { 36.0f, 290.0f }, 1.141f, 0.84f, true);
        vellui::drawScrew (g, { 384.0f, 290.0f }, 3.05f, 0.84f, true);
        vellui::sectionTitle (g, { 40.0f, 140.0f, 340.0f, 14.0f }, "HARMONY & TIME");
    });
    vellui::test::keepForViewing (image, "wood_panel", 2);
    EXPECT_EQ (vellui::test::opaqueBounds (image, 254), image.getBounds());
}

} // namespace
