/*
 * Draws the panels' overlay textures into transparent ARGB images and keeps each one, by kind and
 * size, in a cache that lives until exit. Grain and specks each draw from a fixed seed, so the
 * same kind and size always give the same pixels.
 */
#include "ui/Textures.h"

#include "ui/Colours.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace vellui
{
namespace
{

void drawGrain (juce::Image& image)
{
    const int w = image.getWidth();
    const int h = image.getHeight();
    // Streaks take the first h values of the fixed sequence and pixel noise the rest, row by row;
    // reordering the loops changes every pixel.
    juce::Random rng (1234);

    // One streak strength per row first, then one noise value per pixel.
    std::vector<float> streak ((size_t) h);
    for (auto& value : streak)
        value = rng.nextFloat();

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const float n = (rng.nextFloat() - 0.5f) * 0.11f;
            const float wave = std::sin (0.013f * (float) x + 0.002f * (float) y) * 0.4f + 0.6f;
            const float v = wave * (streak[(size_t) y] - 0.5f) * 0.05f + n;

            // A value of 0.1 gives white at alpha 0.09, and -0.1 black at alpha 0.14: dark pixels
            // weigh more than light ones.
            const auto colour = v > 0.0f ? juce::Colours::white.withAlpha (juce::jmin (0.9f * v, 1.0f))
                                         : juce::Colours::black.withAlpha (juce::jmin (-1.4f * v, 1.0f));
            pixels.setPixelColour (x, y, colour);
        }
    }
}

void drawSpecks (juce::Image& image)
{
    const int w = image.getWidth();
    const int h = image.getHeight();
    juce::Random rng (99);

    // One speck per 900 pixels of area.
    const auto count = ((juce::int64) w * (juce::int64) h) / 900;

    juce::Graphics g (image);

    for (juce::int64 i = 0; i < count; ++i)
    {
        const float x = rng.nextFloat() * (float) w;
        const float y = rng.nextFloat() * (float) h;
        const float s = 0.4f + rng.nextFloat() * 0.9f;
        g.setColour (colours::panel.withAlpha (0.35f + rng.nextFloat() * 0.4f));
        const float height = s * (0.5f + rng.nextFloat());
        g.fillEllipse (x, y, s, height);
    }
}

} // namespace

juce::Image makeTexture (int kind, int width, int height)
{
    // No image is allocated for an empty or negative size; the cache stores that null image like
    // any other.
    if (width <= 0 || height <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, width, height, true);

    if (kind == texture::grain)
        drawGrain (image);
    else
        drawSpecks (image);

    return image;
}

const juce::Image& cachedTexture (int kind, int width, int height)
{
    static std::map<std::tuple<int, int, int>, juce::Image> cache;

    const auto key = std::make_tuple (kind, width, height);
    auto found = cache.find (key);

    if (found == cache.end())
        found = cache.emplace (key, makeTexture (kind, width, height)).first;

    return found->second;
}

} // namespace vellui
