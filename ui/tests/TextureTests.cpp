/*
 * Tests the texture cache and the builder behind it. Asking for the same kind and size must return
 * the same stored image. Kinds 1 and 2 must give identical specks. Kind 0 grain pixels must equal
 * values recomputed from a juce::Random seeded with 1234, with the builder's formula repeated
 * here. storedPixel reads the raw premultiplied word so that it can be compared exactly with
 * Colour::getPixelARGB, which also premultiplies.
 */
#include "ui/Colours.h"
#include "ui/Textures.h"
#include "ui/tests/Render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using vellui::cachedTexture;

// Premultiplied ARGB as stored.
juce::uint32 storedPixel (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getNativeARGB();
}

// The grain pixel in row 0 at x, given the value drawn for row 0's streak and
// the pixel's own noise value.
juce::uint32 expectedGrainPixel (int x, float streak0, float noise)
{
    // Centres the noise on zero, so n lies within ±0.055.
    const float n = (noise - 0.5f) * 0.11f;
    // The sine factor ranges over 0.2 … 1.0, so the streak term stays within ±0.025. Together with
    // n, this keeps |v| below 0.08.
    const float v = (std::sin (0.013f * (float) x) * 0.4f + 0.6f) * (streak0 - 0.5f) * 0.05f + n;
    // A positive v gives white at alpha up to 0.9 · 0.08 = 0.072. A negative v gives black at
    // alpha up to 1.4 · 0.08 = 0.112.
    const auto colour = v > 0.0f ? juce::Colours::white.withAlpha (std::min (0.9f * v, 1.0f))
                                 : juce::Colours::black.withAlpha (std::min (-1.4f * v, 1.0f));
    return colour.getPixelARGB().getNativeARGB();
}

TEST (Textures, SameKeySameImageOtherKindsOfSpecksAlike)
{
    const auto& grain = cachedTexture (0, 64, 48);
    // Compares addresses rather than pixels, so this checks that the cache hands back its stored
    // image.
    EXPECT_EQ (&grain, &cachedTexture (0, 64, 48));
    EXPECT_NE (&grain, &cachedTexture (0, 48, 64));

    const auto& specks = cachedTexture (1, 300, 200);
    const auto& others = cachedTexture (2, 300, 200);
    EXPECT_EQ (&specks, &cachedTexture (1, 300, 200));
    EXPECT_NE (&specks, &others);
    // Kinds 1 and 2 are distinct cache entries whose pixels must still match.
    EXPECT_TRUE (vellui::test::identical (specks, others));

    vellui::test::keepForViewing (specks, "texture_specks", 3);
}

TEST (Textures, GrainFollowsItsSeededSequence)
{
    const int w = 7, h = 5;
    const auto& grain = cachedTexture (0, w, h);
    ASSERT_EQ (grain.getBounds(), juce::Rectangle<int> (0, 0, w, h));
    EXPECT_TRUE (grain.hasAlphaChannel());

    // One value per row's streak first; the (h + 1)-th belongs to pixel (0, 0).
    juce::Random rng (1234);
    const float streak0 = rng.nextFloat();
    for (int y = 1; y < h; ++y)
        rng.nextFloat();

    // Only the first h draws go to the streaks; the next draws belong to pixels in row order.
    const float noise0 = rng.nextFloat();
    const float noise1 = rng.nextFloat();
    EXPECT_EQ (storedPixel (grain, 0, 0), expectedGrainPixel (0, streak0, noise0));
    EXPECT_EQ (storedPixel (grain, 1, 0), expectedGrainPixel (1, streak0, noise1));

    // A fresh build gives the same pixels.
    EXPECT_TRUE (vellui::test::identical (grain, vellui::makeTexture (0, w, h)));
}

TEST (Textures, GrainStaysWithinItsAlphaBounds)
{
    // |v| < 0.025 + 0.055: white at most 0.9 · 0.08, black at most 1.4 · 0.08.
    const auto& grain = cachedTexture (0, 320, 240);
    int whites = 0, blacks = 0;

    for (int y = 0; y < grain.getHeight(); ++y)
        for (int x = 0; x < grain.getWidth(); ++x)
        {
            const auto c = grain.getPixelAt (x, y);
            if (c.getAlpha() == 0)
                continue;

            // Red above 128 tells a white grain pixel from a black one.
            if (c.getRed() > 128)
            {
                ++whites;
                // The limit 18 is 0.072 · 255 ≈ 18.4 rounded down; 29 below is 0.112 · 255 ≈ 28.6
                // rounded up.
                ASSERT_LE (c.getAlpha(), 18) << x << "," << y;
            }
            else
            {
                ++blacks;
                ASSERT_LE (c.getAlpha(), 29) << x << "," << y;
            }
        }

    // Requiring both counts to be above 1000 shows that both signs of v actually occur.
    EXPECT_GT (whites, 1000);
    EXPECT_GT (blacks, 1000);

    auto shown = juce::Image (juce::Image::RGB, 320, 240, true);
    {
        juce::Graphics g (shown);
        g.fillAll (vellui::colours::panelHi);
        g.drawImageAt (grain, 0, 0);
    }
    vellui::test::keepForViewing (shown, "texture_grain_on_panel", 3);
}

TEST (Textures, SpecksNeedNineHundredPixelsEach)
{
    // 29 × 31 is 899 pixels, one short of 900, so no speck appears.
    const auto& none = cachedTexture (1, 29, 31);
    EXPECT_TRUE (vellui::test::opaqueBounds (none).isEmpty());
    EXPECT_EQ (vellui::test::opaqueBounds (none).getWidth(), 0);

    // 30 × 30 holds exactly one speck: at most 1.3 × 1.95 px, so a few pixels,
    // in the panel colour at alpha 0.35 … 0.75.
    const auto& one = cachedTexture (1, 30, 30);
    const auto speck = vellui::test::opaqueBounds (one);
    EXPECT_FALSE (speck.isEmpty());
    EXPECT_LE (speck.getWidth(), 3);
    EXPECT_LE (speck.getHeight(), 4);

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_LE (one.getPixelAt (x, y).getAlpha(), 192);
}

TEST (Textures, EmptySizesGiveEmptyImagesStillCached)
{
    // Covers zero and negative widths and heights for both kinds.
    for (const auto& [kind, w, h] : { std::tuple { 0, 0, 10 }, std::tuple { 0, 10, 0 }, std::tuple { 1, 0, 0 },
                                      std::tuple { 1, -5, 40 }, std::tuple { 0, 40, -1 } })
    {
        const auto& image = cachedTexture (kind, w, h);
        EXPECT_FALSE (image.isValid());
        // Even an invalid image is cached and comes back at the same address.
        EXPECT_EQ (&image, &cachedTexture (kind, w, h));
    }
}

} // namespace
