#include "pedal/SavedStateValue.h"

namespace pedal
{
namespace
{
// The characters JUCE's base-64 decoder takes, six bits each: '+' to 'z'.
// It skips every other character, and the bytes of a character outside ASCII
// are all outside this range.
bool isDecoded (char c)
{
    return c >= '+' && c <= 'z';
}
} // namespace

bool isSafeSavedStateValue (std::string_view value, std::size_t maxBlobBytes)
{
    const auto dot = value.find ('.');

    if (dot == std::string_view::npos || dot == 0)
        return false;

    std::size_t size = 0;

    for (auto c : value.substr (0, dot))
    {
        if (c < '0' || c > '9')
            return false;

        if (size > maxBlobBytes / 10)
            return false;

        size = size * 10 + (std::size_t) (c - '0');

        if (size > maxBlobBytes)
            return false;
    }

    std::size_t characters = 0;

    for (auto c : value.substr (dot + 1))
        if (isDecoded (c))
            ++characters;

    return size <= characters * 6 / 8;
}

} // namespace pedal
