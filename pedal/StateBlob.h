#pragma once

// The state blob shared by every program: JUCE's binary XML envelope
// ("VC2!", a little-endian length, the single-line XML text, a zero byte)
// around the parameter tree, whose root carries the program's own attributes.

#include "pedal/StateTextReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <utility>

namespace pedal
{

using StateAttribute = std::pair<juce::Identifier, juce::var>;

// Each parameter's child in the tree: its "id" and its "value".
inline const juce::Identifier idId { "id" };
inline const juce::Identifier valueId { "value" };

// The largest blob the reader reads to its end: the envelope's eight bytes,
// the longest text it accepts and the zero byte. Every state a program saves
// fits (see readStateBlob).
constexpr std::size_t maxStateBlobBytes = 8 + StateTextLimits::maxTextBytes + 1;

// Replaces `dest` with the blob of the parameter tree (every parameter's
// current value), the attributes set on the copy's root. The live tree is
// not changed.
void writeStateBlob (juce::AudioProcessorValueTreeState& parameters,
                     juce::MemoryBlock& dest,
                     std::initializer_list<StateAttribute> rootAttributes);

// Reads a blob for the processor whose parameter state is `parameters` and
// which writes `rootAttributes` on the root (the attributes it gives
// writeStateBlob; here only their kinds and lengths matter). Returns the tree
// when the text is a state whose root element is the parameter tree's type,
// compared without regard to case, read as StateTextReader.h says, and when
// the state as the processor will save it again fits StateTextLimits (see
// SavedStateSize.h), so that whatever is accepted loads again once saved.
// Otherwise returns an invalid tree.
//
// Numbers the processor reads from the tree are kept only when clean (see
// StateNumbers.h): a root attribute it writes as an int must be a whole
// number, and is then held as an int; each child's "value" must be a number.
// Others are dropped, so that attribute reads as missing and that parameter
// takes its default.
juce::ValueTree readStateBlob (const void* data, int sizeInBytes,
                               const juce::AudioProcessorValueTreeState& parameters,
                               std::initializer_list<StateAttribute> rootAttributes);

} // namespace pedal
