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

    // Left shadow reaches 10 px into the face, the right one 4 px.
    const auto faceAt = [&] (int x) { return image.getPixelAt (x, 300).getBrightness(); };
    EXPECT_LT (faceAt (26), faceAt (37));
    EXPECT_LT (faceAt (w - 27), faceAt (w - 40));
}

TEST (WoodPanel, ClippedPaintsMatchTheWholeInsideTheClip)
{
    // A repaint of something in front of the face, and one of a single
    // cheek (the other one's grain is skipped but its random numbers are not).
    const int w = 300, h = 548;
    const auto whole = panel (w, h);

    for (const auto clip : { juce::Rectangle<int> (46, 76, 208, 190), juce::Rectangle<int> (w - 40, 100, 40, 300),
                             juce::Rectangle<int> (0, 0, 40, 548), juce::Rectangle<int> (26, 0, 6, 548) })
    {
        const auto clipped = vellui::test::render (w, h, [&] (juce::Graphics& g) {
            g.reduceClipRegion (clip);
            vellui::drawWoodPanel (g, w, h);
        });

        EXPECT_TRUE (vellui::test::identical (clipped.getClippedImage (clip), whole.getClippedImage (clip))) << clip.toString();
    }
}

TEST (WoodPanel, NarrowAndEmptyPanelsDrawSafely)
{
    EXPECT_TRUE (panel (40, 30).isValid());
    EXPECT_TRUE (vellui::test::render (10, 10, [] (juce::Graphics& g) { vellui::drawWoodPanel (g, 0, 0); }).isValid());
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
