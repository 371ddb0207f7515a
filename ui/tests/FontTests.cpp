/*
 * Checks the font factory and text measure used by the panels. vellui::font must give back exactly
 * the height, boldness and extra kerning it is asked for, on the default sans-serif name.
 * textWidth must grow with glyphs, spaces and kerning.
 */
#include "ui/Font.h"

#include <gtest/gtest.h>

namespace
{

TEST (Font, HeightStyleAndKerningAsAsked)
{
    const auto bold = vellui::font (11.0f, true, 0.22f);
    EXPECT_FLOAT_EQ (bold.getHeight(), 11.0f);
    EXPECT_TRUE (bold.isBold());
    EXPECT_FLOAT_EQ (bold.getExtraKerningFactor(), 0.22f);
    EXPECT_EQ (bold.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    const auto regular = vellui::font (10.5f, false, 0.0f);
    EXPECT_FLOAT_EQ (regular.getHeight(), 10.5f);
    EXPECT_FALSE (regular.isBold());
    EXPECT_FALSE (regular.isItalic());
    EXPECT_FLOAT_EQ (regular.getExtraKerningFactor(), 0.0f);
}

TEST (Font, TextWidthMeasuresOneLineOfGlyphs)
{
    const auto f = vellui::font (11.0f, true, 0.0f);

    // No glyphs, no width; a real typeface must be found or text vanishes.
    EXPECT_FLOAT_EQ (vellui::textWidth (f, {}), 0.0f);
    const float one = vellui::textWidth (f, "M");
    EXPECT_GT (one, 3.0f);
    // Two glyphs should measure about twice one; the half-pixel allowance absorbs rounding in the
    // glyph advances.
    EXPECT_NEAR (vellui::textWidth (f, "MM"), 2.0f * one, 0.5f);

    // Spaces count, and extra kerning widens the line.
    EXPECT_GT (vellui::textWidth (f, "M M"), vellui::textWidth (f, "MM"));
    EXPECT_GT (vellui::textWidth (vellui::font (11.0f, true, 0.3f), "MASTER"), vellui::textWidth (f, "MASTER"));
}

} // namespace
