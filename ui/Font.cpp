/*
 * Builds the panel font and measures text, choosing at compile time between JUCE 8's FontOptions
 * and the older Font constructor and glyph layout.
 */
#include "ui/Font.h"

namespace vellui
{

juce::Font font (float height, bool bold, float kerning)
{
    const juce::String style (bold ? "Bold" : "Regular");

#if JUCE_MAJOR_VERSION >= 8
    // The 14.0f size is only a starting value; withHeight replaces it.
    return juce::Font (juce::FontOptions (14.0f, juce::Font::plain)
                           .withHeight (height)
                           .withStyle (style)
                           .withKerningFactor (kerning));
#else
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain)
        .withHeight (height)
        .withTypefaceStyle (style)
        .withExtraKerningFactor (kerning);
#endif
}

float textWidth (const juce::Font& f, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringBounds (f, text).getWidth();
#else
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f, text, 0.0f, 0.0f);
    // Start 0 with count −1 covers every glyph, and true counts trailing whitespace.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
#endif
}

} // namespace vellui
