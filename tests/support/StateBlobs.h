#pragma once

// Building and reading state blobs in tests.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

// A blob around any bytes: "VC2!", the length field (the number of bytes
// unless given), the bytes and a zero byte.
inline juce::MemoryBlock blobOfBytes (const void* text, size_t numBytes,
                                      std::optional<int> lengthField = {},
                                      juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (lengthField.value_or ((int) numBytes));
    out.write (text, numBytes);
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock blobOfBytes (const std::string& text, std::optional<int> lengthField = {})
{
    return blobOfBytes (text.data(), text.size(), lengthField);
}

// A blob around any text.
inline juce::MemoryBlock blobOf (const juce::String& xmlText,
                                 std::optional<int> lengthField = {},
                                 juce::uint32 magic = 0x21324356)
{
    return blobOfBytes (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8(), lengthField, magic);
}

// `s` `times` times over.
inline std::string repeated (const std::string& s, int times)
{
    std::string out;
    out.reserve (s.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        out += s;

    return out;
}

inline void load (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

struct NamedText
{
    const char* name;
    juce::String text;
};

// State texts with elements nested 50000 deep inside `root` (enough to
// overflow the stack of a parser that recurses per element), each behind
// something that hides a quote from a scan that only looks for tags.
inline std::vector<NamedText> deeplyNestedStates (const juce::String& root)
{
    const std::pair<const char*, const char*> covers[] {
        { "behind a comment", "<!-- \" -->" },
        { "behind a processing instruction", "<?note \" ?>" },
        { "behind a CDATA section", "<![CDATA[ \" ]]>" },
        { "behind a stray quote in a tag", "<b \"/>" },
    };

    const auto nesting = juce::String::repeatedString ("<a>", 50000);

    std::vector<NamedText> texts;
    for (auto& [name, cover] : covers)
        texts.push_back ({ name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + " program=\"0\">" + cover + nesting });

    return texts;
}

// Each deeply nested state is refused by a processor that was set to its
// second program: it saves what it saved before, and that state still loads.
template <typename Processor>
void expectDeeplyNestedStatesRefused (const juce::String& root)
{
    for (const auto& [name, text] : deeplyNestedStates (root))
    {
        SCOPED_TRACE (name);
        Processor processor;
        processor.setCurrentProgram (1);
        const auto before = stateOf (processor);

        load (processor, blobOf (text));
        const auto after = stateOf (processor);
        EXPECT_EQ (after, before);

        Processor restored;
        load (restored, after);
        EXPECT_EQ (restored.getCurrentProgram(), 1);
        EXPECT_EQ (stateOf (restored), before);
    }
}

} // namespace vellmark::test
