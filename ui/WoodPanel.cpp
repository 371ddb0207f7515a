#include "ui/WoodPanel.h"

#include "ui/Colours.h"
#include "ui/Textures.h"

#include <cmath>

namespace vellui
{
namespace
{

constexpr int cheekWidth = 26;

constexpr int grainLines = 46;

// Random values one cheek draws: seven per grain line, three for each of its
// three knots.
constexpr int valuesPerCheek = grainLines * 7 + 3 * 3;

// How far a cheek's grain lines and its shadow reach onto the face.
constexpr float cheekReach = 10.0f;

juce::ColourGradient horizontal (juce::Rectangle<float> cheek)
{
    juce::ColourGradient gradient;
    gradient.point1 = { cheek.getX(), 0.0f };
    gradient.point2 = { cheek.getRight(), 0.0f };
    gradient.isRadial = false;
    return gradient;
}

void drawCheek (juce::Graphics& g, juce::Rectangle<float> cheek, bool left, juce::Random& rng)
{
    // A repaint that does not reach the cheek skips its wood but still moves
    // the generator on, so the other cheek keeps its own grain.
    if (! g.clipRegionIntersects (cheek.expanded (cheekReach, 0.0f).getSmallestIntegerContainer()))
    {
        for (int i = 0; i < valuesPerCheek; ++i)
            rng.nextFloat();

        return;
    }

    const float x = cheek.getX();
    const float y = cheek.getY();
    const float w = cheek.getWidth();
    const float h = cheek.getHeight();
    const auto next = [&rng] { return rng.nextFloat(); };
    const auto black = juce::Colours::black;
    const auto white = juce::Colours::white;

    // Wood.
    auto wood = horizontal (cheek);
    wood.addColour (0.0, colours::woodLight);
    wood.addColour (0.35, juce::Colour (0xff6b3a1b));
    wood.addColour (0.7, juce::Colour (0xff7d4522));
    wood.addColour (1.0, colours::woodDark);
    g.setGradientFill (wood);
    g.fillRect (cheek);

    // Grain lines running down the cheek.
    for (int i = 0; i < grainLines; ++i)
    {
        const float x0 = x + next() * w;
        const float amp = 0.6f + next() * 2.4f;
        const float freq = 0.012f + next() * 0.02f;
        const float phase = next() * 6.0f;

        juce::Path line;
        line.startNewSubPath (x0, y);

        for (float t = y; t <= y + h; t += 6.0f)
            line.lineTo (x0 + amp * std::sin (t * freq + phase) + 1.5f * std::sin (t * 0.004f + (float) i), t);

        const float pick = next();
        const float v = next();
        g.setColour (pick < 0.7f ? black.withAlpha (0.06f + v * 0.16f)
                                 : juce::Colour (0xffd8955a).withAlpha (0.05f + v * 0.07f));
        g.strokePath (line, juce::PathStrokeType (0.4f + next() * 1.3f));
    }

    // Knots: the top arcs of three tall ellipses.
    for (const float f : { 0.2f, 0.5f, 0.8f })
    {
        const float ky = y + h * f + next() * 40.0f;
        const float kx = x + w / 2.0f + (next() - 0.5f) * 6.0f;
        const float ry = 34.0f + next() * 20.0f;

        juce::Path knot;
        knot.addCentredArc (kx, ky, 0.32f * w, ry, 0.0f, -1.2f, 1.2f, true);
        g.setColour (black.withAlpha ((juce::uint8) 0x24));
        g.strokePath (knot, juce::PathStrokeType (0.9f));
    }

    // Sheen.
    const auto clear = white.withAlpha ((juce::uint8) 0);
    auto sheen = horizontal (cheek);
    sheen.addColour (0.0, clear);
    sheen.addColour (0.28, white.withAlpha ((juce::uint8) 0x29));
    sheen.addColour (0.42, white.withAlpha ((juce::uint8) 0x08));
    sheen.addColour (1.0, clear);
    g.setGradientFill (sheen);
    g.fillRect (cheek);

    // Light from above.
    g.setGradientFill (juce::ColourGradient (white.withAlpha ((juce::uint8) 0x1f), 0.0f, y,
                                             clear, 0.0f, y + 140.0f, false));
    g.fillRect (cheek);

    // Edges.
    g.setColour (white.withAlpha ((juce::uint8) 0x38));
    g.drawLine (x + 0.6f, y, x + 0.6f, y + h, 1.0f);
    g.setColour (black.withAlpha ((juce::uint8) 0x99));
    g.drawLine (x + w - 0.6f, y, x + w - 0.6f, y + h, 1.2f);

    // Shadow cast onto the face.
    const auto shadow = black.withAlpha ((juce::uint8) 0x8c);
    const auto noShadow = black.withAlpha ((juce::uint8) 0);

    if (left)
    {
        g.setGradientFill (juce::ColourGradient (shadow, x + w, 0.0f, noShadow, x + w + 10.0f, 0.0f, false));
        g.fillRect (x + w, y, 10.0f, h);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (shadow, x, 0.0f, noShadow, x - 4.0f, 0.0f, false));
        g.fillRect (x - 4.0f, y, 4.0f, h);
    }
}

} // namespace

void drawWoodPanel (juce::Graphics& g, int width, int height)
{
    const float W = (float) width;
    const float H = (float) height;

    g.setColour (colours::panel);
    g.fillRect (0.0f, 0.0f, W, H);

    const float faceWidth = (float) juce::jmax (width - 2 * cheekWidth, 0);
    g.setGradientFill (juce::ColourGradient (colours::panelHi, (float) cheekWidth, 0.0f,
                                             colours::panel, (float) cheekWidth + 0.45f * faceWidth, H, false));
    g.fillRect ((float) cheekWidth, 0.0f, faceWidth, H);

    g.setOpacity (1.0f);
    g.drawImageAt (cachedTexture (texture::grain, width, height), 0, 0);

    // Both cheeks share one generator, so the right one continues where the
    // left one stopped and the two differ.
    juce::Random rng (77);
    auto area = juce::Rectangle<int> (0, 0, width, height);
    const auto left = area.removeFromLeft (cheekWidth);
    const auto right = area.removeFromRight (cheekWidth);

    drawCheek (g, left.toFloat(), true, rng);
    drawCheek (g, right.toFloat(), false, rng);
}

} // namespace vellui
