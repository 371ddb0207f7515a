#pragma once

// The one place where the kit makes fonts and measures text. Everything that
// differs between JUCE versions for fonts and string widths lives behind
// these two functions.

#include <juce_graphics/juce_graphics.h>

namespace vellui
{

// The panel font: the platform's default sans-serif typeface at `height`
// design pixels, bold or regular, with the given extra kerning factor.
juce::Font font (float height, bool bold, float kerning);

// Width of `text` laid out on one line in `f`, including whitespace.
float textWidth (const juce::Font& f, const juce::String& text);

} // namespace vellui
