#include "pedal/StateBlob.h"

#include <cmath>

namespace pedal
{
namespace
{
constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!"

// Our trees are two levels deep (root and "PARAM"); anything much deeper is
// not ours, and JUCE's parser recurses once per level.
constexpr int maxElementDepth = 8;

int maxDepthOf (juce::String::CharPointerType p)
{
    int depth = 0, deepest = 0;

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        ++p;

        if (*p == '/')
        {
            --depth;
        }
        else if (*p == '?' || *p == '!')
        {
            // declarations, comments and CDATA do not nest elements
        }
        else
        {
            ++depth;
            deepest = juce::jmax (deepest, depth);
        }

        // Skip to the end of the tag, honouring quoted attribute values.
        juce::juce_wchar quote = 0, previous = 0;

        while (! p.isEmpty())
        {
            auto c = *p;

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                if (previous == '/')
                    --depth;

                ++p;
                break;
            }

            previous = c;
            ++p;
        }
    }

    return deepest;
}
} // namespace

bool isAcceptableStateText (const juce::String& xmlText)
{
    if (xmlText.containsIgnoreCase ("<!DOCTYPE") || xmlText.containsIgnoreCase ("<!ENTITY"))
        return false;

    // JUCE's parser takes a text cut off inside the root's start tag as an
    // empty root, which would reset every parameter: a whole document ends
    // with the root's closing '>'.
    if (! xmlText.trimEnd().endsWithChar ('>'))
        return false;

    return maxDepthOf (xmlText.getCharPointer()) <= maxElementDepth;
}

void writeStateBlob (juce::AudioProcessorValueTreeState& parameters,
                     juce::MemoryBlock& dest,
                     std::initializer_list<StateAttribute> rootAttributes)
{
    auto state = parameters.copyState();

    for (auto& [name, value] : rootAttributes)
        state.setProperty (name, value, nullptr);

    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
}

juce::ValueTree readStateBlob (const void* data, int sizeInBytes, const juce::Identifier& rootType)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != blobMagic)
        return {};

    auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8,
                                        juce::jmin (sizeInBytes - 8, length));

    if (! isAcceptableStateText (text))
        return {};

    auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootType.toString()))
        return {};

    // The tree keeps the processor's own type however the blob spelled it.
    xml->setTagName (rootType);

    auto tree = juce::ValueTree::fromXml (*xml);

    static const juce::Identifier valueId { "value" };

    for (auto child : tree)
    {
        if (child.hasProperty (valueId) && ! std::isfinite ((double) child.getProperty (valueId)))
            child.removeProperty (valueId, nullptr);
    }

    return tree;
}

} // namespace pedal
