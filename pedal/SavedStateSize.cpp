#include "pedal/SavedStateSize.h"

#include "pedal/StateTextReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace pedal
{
namespace
{
using Limits = StateTextLimits;

const juce::Identifier parameterType { "PARAM" };

// What JUCE's writer puts before the root.
constexpr std::size_t headerBytes = sizeof ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") - 1;

// A parameter's value as JUCE writes a float takes at most 23 characters
// ("-0.00009999900066759437"); an int at most 11 ("-2147483648").
constexpr std::size_t maxParameterValueBytes = 32;
constexpr std::size_t maxWholeNumberBytes = 11;

// The most bytes JUCE's writer can take for one byte of an attribute value.
// Letters, digits and a few marks stay as they are; any other ASCII character
// becomes an entity or a reference of up to six bytes ("&quot;", "&#127;"),
// and a character of n UTF-8 bytes a reference of at most 4 n bytes
// ("&#2047;", "&#65535;", "&#1114111;").
constexpr std::array<unsigned char, 256> writtenBytesPerByte = []
{
    std::array<unsigned char, 256> table {};

    for (int c = 0; c < 256; ++c)
    {
        auto plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                     || c == ' ' || c == '.' || c == '-' || c == '_';
        table[(size_t) c] = c >= 0x80 ? 4 : (plain ? 1 : 6);
    }

    return table;
}();

std::size_t writtenBytesOf (const juce::String& value)
{
    std::size_t bytes = 0;

    for (auto* p = value.toRawUTF8(); *p != 0; ++p)
        bytes += writtenBytesPerByte[(unsigned char) *p];

    return bytes;
}

std::string_view viewOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getCharPointer().sizeInBytes() - 1 };
}

std::size_t bytesOf (const juce::Identifier& name)
{
    return std::strlen (name.getCharPointer().getAddress());
}

// The processor's parameter IDs, sorted, and which of them have a child.
class ParameterIds
{
public:
    explicit ParameterIds (const juce::AudioProcessor& processor)
    {
        for (auto* p : processor.getParameters())
            if (auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (p))
                ids.push_back ({ viewOf (parameter->paramID), false });

        std::sort (ids.begin(), ids.end());
    }

    // Marks `id` as having a child; false when it is no parameter's.
    bool mark (const juce::String& id)
    {
        auto view = viewOf (id);
        auto found = std::lower_bound (ids.begin(), ids.end(), std::make_pair (view, false));

        if (found == ids.end() || found->first != view)
            return false;

        found->second = true;
        return true;
    }

    template <typename Function>
    void forEachWithoutChild (Function&& fn) const
    {
        for (auto& [id, hasChild] : ids)
            if (! hasChild)
                fn (id);
    }

private:
    std::vector<std::pair<std::string_view, bool>> ids;
};

// A space, the name, '=' and the quoted value.
std::size_t attributeBytes (const juce::Identifier& name, std::size_t valueBytes)
{
    return bytesOf (name) + 4 + valueBytes;
}

std::size_t maxBytesOf (const juce::var& written)
{
    return written.isInt() ? maxWholeNumberBytes : writtenBytesOf (written.toString());
}

// Counts `element` and everything below it into `elements`; false when one of
// them has no room for one more attribute.
bool countWithRoomForOneMore (const juce::ValueTree& element, int& elements)
{
    ++elements;

    if (element.getNumProperties() >= Limits::maxAttributesPerElement)
        return false;

    for (const auto& child : element)
        if (! countWithRoomForOneMore (child, elements))
            return false;

    return true;
}

// Enough for most states, without looking at their text: JUCE's writer takes
// at most six bytes for each byte of the text the tree was read from (a
// quote inside apostrophes becomes "&quot;"), besides its declaration. The
// processor adds its root attributes, and for each parameter a "value" or a
// child of less than 128 bytes besides the ID.
bool fitsWithRoomToSpare (const juce::ValueTree& tree, std::size_t textBytes,
                          const juce::AudioProcessor& processor,
                          std::initializer_list<StateAttribute> rootAttributes)
{
    auto bytes = 6 * textBytes + headerBytes;

    for (auto& [name, written] : rootAttributes)
        bytes += attributeBytes (name, maxBytesOf (written));

    auto elements = 1 + processor.getParameters().size();

    for (auto* p : processor.getParameters())
        if (auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (p))
            bytes += 128 + viewOf (parameter->paramID).size();

    if (tree.getNumProperties() + (int) rootAttributes.size() > Limits::maxAttributesPerElement)
        return false;

    for (const auto& child : tree)
        if (! countWithRoomForOneMore (child, elements))
            return false;

    return elements <= Limits::maxElements && bytes <= Limits::maxTextBytes;
}

struct Size
{
    int elements = 0;
    std::size_t bytes = headerBytes;
    bool attributesFit = true;

    // "<type" and "/>", or ">" and "</type>", and `numAttributes` attributes.
    void addElement (const juce::Identifier& type, int numAttributes)
    {
        ++elements;
        bytes += 2 * bytesOf (type) + 5;
        attributesFit = attributesFit && numAttributes <= Limits::maxAttributesPerElement;
    }

    void addAttribute (const juce::Identifier& name, const juce::var& value)
    {
        bytes += attributeBytes (name, writtenBytesOf (value.toString()));
    }

    // Below the root's children, everything is written as it was read.
    void addAsRead (const juce::ValueTree& element)
    {
        addElement (element.getType(), element.getNumProperties());

        for (int i = 0; i < element.getNumProperties(); ++i)
        {
            auto name = element.getPropertyName (i);
            addAttribute (name, element[name]);
        }

        for (const auto& child : element)
            addAsRead (child);
    }
};
} // namespace

bool fitsWhenSaved (const juce::ValueTree& tree, std::size_t textBytes,
                    const juce::AudioProcessorValueTreeState& parameters,
                    std::initializer_list<StateAttribute> rootAttributes)
{
    if (fitsWithRoomToSpare (tree, textBytes, parameters.processor, rootAttributes))
        return true;

    Size size;

    // The root: the processor's attributes as it writes them, whatever the
    // tree holds for them.
    auto numRootAttributes = tree.getNumProperties();

    for (auto& [name, written] : rootAttributes)
    {
        size.bytes += attributeBytes (name, maxBytesOf (written));

        if (! tree.hasProperty (name))
            ++numRootAttributes;
    }

    size.addElement (tree.getType(), numRootAttributes);

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        auto name = tree.getPropertyName (i);
        auto own = std::any_of (rootAttributes.begin(), rootAttributes.end(), [&name] (auto& a) { return a.first == name; });

        if (! own)
            size.addAttribute (name, tree[name]);
    }

    // The root's children: a parameter's child keeps or gets a "value", which
    // the parameter state may rewrite.
    ParameterIds ids (parameters.processor);

    for (const auto& child : tree)
    {
        const auto parameter = ids.mark (child[idId].toString());
        auto getsValue = parameter && ! child.hasProperty (valueId);

        size.addElement (child.getType(), child.getNumProperties() + (getsValue ? 1 : 0));

        if (getsValue)
            size.bytes += attributeBytes (valueId, maxParameterValueBytes);

        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            auto name = child.getPropertyName (i);

            if (parameter && name == valueId)
                size.bytes += attributeBytes (name, std::max (writtenBytesOf (child[name].toString()), maxParameterValueBytes));
            else
                size.addAttribute (name, child[name]);
        }

        for (const auto& grandchild : child)
            size.addAsRead (grandchild);
    }

    // A new child for each parameter without one (IDs are plain ASCII).
    ids.forEachWithoutChild ([&size] (std::string_view id)
    {
        size.addElement (parameterType, 2);
        size.bytes += attributeBytes (idId, id.size()) + attributeBytes (valueId, maxParameterValueBytes);
    });

    return size.attributesFit && size.elements <= Limits::maxElements && size.bytes <= Limits::maxTextBytes;
}

} // namespace pedal
