/*
 * Checks the text of a number strictly. wholeNumberOf gives an int only for an optional minus sign
 * followed by decimal digits within int's range. isNumberText accepts a signed decimal, with an
 * optional fraction and an optional short exponent, whose value fits a float. Both walk the raw
 * UTF-8 bytes once and fail unless the text ends right after the number.
 */
#include "pedal/StateNumbers.h"

#include <cmath>
#include <limits>

namespace pedal
{
namespace
{
const char* skipDigits (const char* p)
{
    while (*p >= '0' && *p <= '9')
        ++p;

    return p;
}
} // namespace

std::optional<int> wholeNumberOf (const juce::String& text)
{
    auto* p = text.toRawUTF8();
    const bool negative = *p == '-';

    if (negative)
        ++p;

    auto* digits = p;
    juce::int64 magnitude = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        magnitude = magnitude * 10 + (*p - '0');

        // The limit is INT_MAX + 1 so that "-2147483648" passes. Checking after each digit keeps
        // the int64 from overflowing however long the text is.
        if (magnitude > (juce::int64) std::numeric_limits<int>::max() + 1)
            return {};
    }

    const auto value = negative ? -magnitude : magnitude;

    // Fails "", "-" and "+5" (no digits), "1abc" (trailing text), and a positive 2147483648, which
    // only a negative value may reach.
    if (p == digits || *p != 0 || value > std::numeric_limits<int>::max())
        return {};

    return (int) value;
}

bool isNumberText (const juce::String& text)
{
    constexpr int maxBytes = 64;
    constexpr int maxExponentDigits = 4;
    constexpr int maxDigitsBelowFloatMax = 38;

    auto* start = text.toRawUTF8();
    auto* p = start;

    if (*p == '-' || *p == '+')
        ++p;

    auto* mantissa = p;

    while (*p == '0')
        ++p;

    auto* significant = p;
    p = skipDigits (p);
    auto wholeDigits = p - significant;

    if (*p == '.')
        p = skipDigits (p + 1);

    // Leading zeros are skipped and not counted as whole digits. A lone "." fails; "5." and ".5"
    // pass.
    if (p == mantissa || (p == mantissa + 1 && *mantissa == '.'))
        return false;

    const bool hasExponent = *p == 'e' || *p == 'E';

    if (hasExponent)
    {
        if (*++p == '-' || *p == '+')
            ++p;

        auto* exponent = p;
        p = skipDigits (p);

        if (p == exponent || p - exponent > maxExponentDigits)
            return false;
    }

    // With no exponent, "007" has one whole digit, so only a number with more than 38 such digits
    // is parsed to check it against FLT_MAX.
    if (*p != 0 || p - start > maxBytes)
        return false;

    // Without an exponent, a number of up to 38 whole digits is below FLT_MAX.
    return (! hasExponent && wholeDigits <= maxDigitsBelowFloatMax)
           || std::abs (text.getDoubleValue()) <= std::numeric_limits<float>::max();
}

} // namespace pedal
