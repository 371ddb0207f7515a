#pragma once

// The unit's state as JUCE's stand-alone holder keeps it in the program's
// settings file (the value "filterState"): the blob's size in decimal, a dot,
// and the blob in JUCE's own base-64 variant (MemoryBlock::toBase64Encoding).
// JUCE's decoder takes the size as an int, however it is written, and
// allocates that many bytes before it reads the rest: a size it cannot hold
// ("2147483648", "-1") ends the program before the window opens.

#include <cstddef>
#include <string_view>

namespace pedal
{

// True when `value` can be handed to JUCE's decoder: its size is written in
// plain decimal digits and is no larger than the characters after the dot
// can hold (six bits each, as the decoder takes them) nor than
// `maxBlobBytes`.
bool isSafeSavedStateValue (std::string_view value, std::size_t maxBlobBytes);

} // namespace pedal
