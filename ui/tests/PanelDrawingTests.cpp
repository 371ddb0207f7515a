#include "ui/Font.h"
#include "ui/PanelDrawing.h"
#include "ui/tests/Render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using vellui::test::render;

juce::Image screw (float angle, float scale, bool dark, float zoom = 1.0f)
{
    const int side = (int) (41.0f * zoom);
    return render (side, side, [&] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (zoom));
        vellui::drawScrew (g, { 20.5f, 20.5f }, angle, scale, dark);
    });
}

TEST (Screw, HeadScalesButTheShadowOffsetDoesNot)
{
    // Drawn 20 times larger so that fractions of a design pixel show.
    constexpr float zoom = 20.0f;

    for (const auto& [scale, dark] : { std::pair { 1.0f, false }, std::pair { 0.84f, true } })
    {
        SCOPED_TRACE (scale);
        vellui::test::keepForViewing (screw (0.3f, scale, dark), juce::String ("screw_") + (dark ? "dark" : "light"), 8);

        // Head of radius 5s about (20.5, 20.5); the shadow, the same size,
        // sticks out by its unscaled offset (0.8, 1.2) to the right and below.
        const auto extent = vellui::test::opaqueBounds (screw (0.3f, scale, dark, zoom)).toFloat() / zoom;
        const float r = 5.0f * scale;
        EXPECT_NEAR (extent.getX(), 20.5f - r, 0.06f);
        EXPECT_NEAR (extent.getY(), 20.5f - r, 0.06f);
        EXPECT_NEAR (extent.getRight(), 20.5f + r + 0.8f, 0.06f);
        EXPECT_NEAR (extent.getBottom(), 20.5f + r + 1.2f, 0.06f);
    }
}

TEST (Screw, SlotFollowsTheAngle)
{
    const auto luminance = [] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getPerceivedBrightness(); };

    // Angle 0: horizontal slot; π/2: vertical (clockwise on screen).
    const auto flat = screw (0.0f, 1.0f, false);
    EXPECT_LT (luminance (flat, 23, 20), 0.5f * luminance (flat, 20, 23));
    EXPECT_LT (luminance (flat, 17, 20), 0.5f * luminance (flat, 20, 17));

    const auto upright = screw (juce::MathConstants<float>::halfPi, 1.0f, false);
    EXPECT_LT (luminance (upright, 20, 23), 0.5f * luminance (upright, 23, 20));
    EXPECT_LT (luminance (upright, 20, 17), 0.5f * luminance (upright, 17, 20));
}

// The rules sit on row 7 (area centred at y 7.5); full rule pixels have alpha 0x59.
struct Rules
{
    int leftEnd;    // first pixel after the left rule's fully covered run
    int rightStart; // first pixel of the right rule's fully covered run
};

Rules measureRules (const juce::Image& image)
{
    const auto isRule = [&] (int x) { return std::abs (image.getPixelAt (x, 7).getAlpha() - 0x59) <= 1; };

    int left = 0;
    while (left < image.getWidth() && isRule (left))
        ++left;

    int right = image.getWidth();
    while (right > 0 && isRule (right - 1))
        --right;

    return { left, right };
}

TEST (SectionTitle, RulesStopSevenPixelsShortOfTheText)
{
    const juce::Rectangle<float> area (0.0f, 0.5f, 200.0f, 14.0f);

    // Empty text: a 14-px gap in the middle.
    const auto empty = render (200, 16, [&] (juce::Graphics& g) { vellui::sectionTitle (g, area, {}); });
    const auto gap = measureRules (empty);
    EXPECT_EQ (gap.leftEnd, 93);
    EXPECT_EQ (gap.rightStart, 107);
    for (int x = 93; x < 107; ++x)
        EXPECT_EQ (empty.getPixelAt (x, 7).getAlpha(), 0) << x;

    // With text: the gap is the text's one-line width plus 7 px each side.
    const juce::String text ("MASTER");
    const auto titled = render (200, 16, [&] (juce::Graphics& g) { vellui::sectionTitle (g, area, text); });
    vellui::test::keepForViewing (titled, "section_title", 4);

    const float half = (vellui::textWidth (vellui::font (11.0f, true, 0.22f), text) + 14.0f) / 2.0f;
    const auto rules = measureRules (titled);
    EXPECT_EQ (rules.leftEnd, (int) std::floor (100.0f - half));
    EXPECT_EQ (rules.rightStart, (int) std::ceil (100.0f + half));

    // The lettering itself (in full cream) lies inside the gap.
    int inkLeft = 200, inkRight = 0;
    for (int y = 0; y < titled.getHeight(); ++y)
        for (int x = 0; x < titled.getWidth(); ++x)
            if (titled.getPixelAt (x, y).getAlpha() > 0x80)
            {
                inkLeft = juce::jmin (inkLeft, x);
                inkRight = juce::jmax (inkRight, x + 1);
            }

    EXPECT_GE (inkLeft, rules.leftEnd + 5);
    EXPECT_LE (inkRight, rules.rightStart - 5);
    EXPECT_GT (inkRight - inkLeft, 20);
}

} // namespace
