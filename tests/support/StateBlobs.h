#pragma once

// Building and reading state blobs in tests.

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace vellmark::test
{

// What the processor saves.
inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The XML text inside a blob.
inline juce::String xmlTextOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

// A blob around any text: "VC2!", the length field (the text's length unless
// given), the text and a zero byte.
inline juce::MemoryBlock blobOf (const juce::String& xmlText,
                                 std::optional<int> lengthField = {},
                                 juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (lengthField.value_or ((int) xmlText.getNumBytesAsUTF8()));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline void load (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

} // namespace vellmark::test
