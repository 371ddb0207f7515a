// Numbers in a state: the writer's forms are taken, everything JUCE would
// read leniently or by overflowing is not.

#include "pedal/StateNumbers.h"

#include <gtest/gtest.h>

#include <climits>

TEST (StateNumbers, WholeNumbers)
{
    // Each case pairs a text with the whole number wholeNumberOf must give, or with an empty
    // optional when it must refuse the text.
    struct Case { const char* text; std::optional<int> value; };
    // Leading zeros and "-0" are taken, and both ends of the int range are exact. One past either
    // end is refused, as are a plus sign, surrounding spaces, trailing letters, decimal and
    // exponent forms, a hex prefix and a non-ASCII digit.
    const Case cases[] {
        { "0", 0 }, { "5", 5 }, { "-3", -3 }, { "0007", 7 }, { "-0", 0 },
        { "2147483647", INT_MAX }, { "-2147483648", INT_MIN },
        { "2147483648", {} }, { "-2147483649", {} }, { "99999999999999999999999", {} },
        { "", {} }, { "-", {} }, { "+1", {} }, { " 1", {} }, { "1 ", {} }, { "1abc", {} },
        { "1.0", {} }, { "1e3", {} }, { "0x10", {} }, { "\xd9\xa3", {} }, // an Arabic-Indic three
    };

    for (const auto& c : cases)
    {
        // SCOPED_TRACE labels any failure with the case's text, so the one failing case among many
        // can be found.
        SCOPED_TRACE (c.text);
        // The text is built from UTF-8, so the two-byte case reaches the function as one character
        // and not as two separate bytes.
        EXPECT_EQ (pedal::wholeNumberOf (juce::String::fromUTF8 (c.text)), c.value);
    }
}

TEST (StateNumbers, Numbers)
{
    // taken says whether isNumberText accepts the text as a number at all.
    struct Case { const char* text; bool taken; };
    // The limits follow float range. 3.5e38 and 1e9999 overflow and are refused, while 1e-9999
    // only underflows and is taken. A plain decimal 66 characters long is refused for its length
    // alone.
    const Case cases[] {
        // What the writer writes for a parameter's value.
        { "18.0", true }, { "0.0", true }, { "-0.5", true }, { "0.800000011920929", true },
        { "-0.00009999900066759437", true }, { "1e-06", true }, { "3.4028234663852886e38", true },
        { "1.401298464324817e-45", true },
        // Other plain decimal forms.
        { "5", true }, { "+5", true }, { "5.", true }, { ".5", true }, { "1E+3", true }, { "00000000000000000000000000000000000000000000001", true },
        { "99999999999999999999999999999999999999", true },  // 38 digits, below FLT_MAX
        { "999999999999999999999999999999999999999", false }, // 39 digits, above
        { "3.5e38", false }, { "-1e39", false }, { "1e9999", false }, { "1e-9999", true },
        { "1e12345", false }, { "1e", false }, { "1e+", false },
        { "0.1000000000000000000000000000000000000000000000000000000000000001", false }, // 66 characters
        { "", false }, { "-", false }, { ".", false }, { "-.", false }, { "e5", false },
        { "1abc", false }, { "0.5 ", false }, { " 0.5", false }, { "1,5", false }, { "1.2.3", false },
        { "nan", false }, { "inf", false }, { "-inf", false }, { "0x1p3", false }, { "--1", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (pedal::isNumberText (c.text), c.taken);
    }
}
