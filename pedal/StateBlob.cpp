#include "pedal/StateBlob.h"

#include "pedal/SavedStateSize.h"
#include "pedal/StateNumbers.h"
#include "pedal/StateTextReader.h"

#include <cstring>

namespace pedal
{
namespace
{
constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!"
} // namespace

void writeStateBlob (juce::AudioProcessorValueTreeState& parameters,
                     juce::MemoryBlock& dest,
                     std::initializer_list<StateAttribute> rootAttributes)
{
    auto state = parameters.copyState();

    // Each parameter's child holds the parameter's value. JUCE writes it into
    // the child only once the parameter has changed, so a child loaded
    // without a value, or with one the parameter cannot take exactly (0.25
    // for a choice), would be saved as loaded if the parameter already held
    // what it then took, and saved otherwise by a processor loading it fresh.
    for (auto child : state)
    {
        if (auto* value = parameters.getRawParameterValue (child[idId].toString()))
            if (! child.hasProperty (valueId) || (float) child[valueId] != value->load())
                child.setProperty (valueId, value->load(), nullptr);
    }

    for (auto& [name, value] : rootAttributes)
        state.setProperty (name, value, nullptr);

    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
}

juce::ValueTree readStateBlob (const void* data, int sizeInBytes,
                               const juce::AudioProcessorValueTreeState& parameters,
                               std::initializer_list<StateAttribute> rootAttributes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != blobMagic)
        return {};

    auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    // The text is what the length field and the data both hold, up to its
    // first zero byte. Beyond the reader's limit no zero need be looked for.
    auto* text = static_cast<const char*> (data) + 8;
    auto available = juce::jmin ((size_t) juce::jmin (sizeInBytes - 8, length), StateTextLimits::maxTextBytes + 1);
    auto* end = static_cast<const char*> (std::memchr (text, 0, available));

    auto textBytes = end != nullptr ? (size_t) (end - text) : available;
    auto tree = readStateText (text, textBytes, parameters.state.getType());

    if (! tree.isValid())
        return {};

    // JUCE would read these leniently, and negate INT_MIN's magnitude.
    for (auto& [name, written] : rootAttributes)
    {
        if (! written.isInt() || ! tree.hasProperty (name))
            continue;

        if (auto number = wholeNumberOf (tree[name].toString()))
            tree.setProperty (name, *number, nullptr);
        else
            tree.removeProperty (name, nullptr);
    }

    for (auto child : tree)
    {
        if (child.hasProperty (valueId) && ! isNumberText (child[valueId].toString()))
            child.removeProperty (valueId, nullptr);
    }

    return fitsWhenSaved (tree, textBytes, parameters, rootAttributes) ? tree : juce::ValueTree();
}

} // namespace pedal
