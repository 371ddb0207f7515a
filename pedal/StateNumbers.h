#pragma once

// The numbers a processor reads from its state, taken strictly. JUCE's
// conversions read text leniently ("1abc" as 1, " 2" as 2), and some text
// makes them overflow an int ("-2147483648" among them); a number read one
// way and saved another would not survive the next load the same.

#include <juce_core/juce_core.h>

#include <optional>

namespace pedal
{

// The int in `text` when it is written as the writer writes one ("0",
// "-3"): digits after an optional minus sign, within int's range.
std::optional<int> wholeNumberOf (const juce::String& text);

// A number as the writer writes a double ("18.0", "0.800000011920929",
// "1e-06"): an optional sign, digits with an optional fraction or a fraction
// alone, an optional exponent of at most four digits, no more than 64
// characters in all, and a value a float can hold.
bool isNumberText (const juce::String& text);

} // namespace pedal
