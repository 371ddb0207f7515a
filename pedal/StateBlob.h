#pragma once

// The state blob shared by every program: JUCE's binary XML envelope
// ("VC2!", a little-endian length, the single-line XML text, a zero byte)
// around the parameter tree, whose root carries the program's own attributes.

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <utility>

namespace pedal
{

using StateAttribute = std::pair<juce::Identifier, juce::var>;

// Replaces `dest` with the blob of the parameter tree (every parameter's
// current value), the attributes set on the copy's root. The live tree is
// not changed.
void writeStateBlob (juce::AudioProcessorValueTreeState& parameters,
                     juce::MemoryBlock& dest,
                     std::initializer_list<StateAttribute> rootAttributes);

// Reads a blob and returns its tree when the root element is `rootType`
// (compared without regard to case); otherwise an invalid tree. The text is
// checked before parsing (see isAcceptableStateText). Parameter values that
// are not finite numbers are dropped, so those parameters take their defaults.
juce::ValueTree readStateBlob (const void* data, int sizeInBytes, const juce::Identifier& rootType);

// The check applied to the XML text before parsing: true for one well-formed
// element tree nested no deeper than a parameter tree could be, with comments,
// processing instructions and CDATA sections where XML allows them. A
// document type or entity declaration, an unknown entity, text cut off
// before the root's end, or anything else JUCE's parser would have to
// recover from, is refused.
bool isAcceptableStateText (const juce::String& xmlText);

} // namespace pedal
