#include "pedal/StateTextReader.h"

#include <expat.h>

#include <array>
#include <cstring>
#include <memory>

namespace pedal
{
namespace
{
using Limits = StateTextLimits;

// The names of one text: a state repeats a handful of names ("PARAM", "id",
// "value") many times, and JUCE's string pool takes a lock for each look-up.
class NameCache
{
public:
    juce::Identifier operator() (const char* name)
    {
        auto length = std::strlen (name);
        auto& slot = slots[(length * 31 + (unsigned char) name[0] + (unsigned char) name[length - 1]) % slots.size()];

        if (slot.isNull() || std::strcmp (slot.getCharPointer().getAddress(), name) != 0)
            slot = juce::Identifier (name);

        return slot;
    }

private:
    std::array<juce::Identifier, 16> slots;
};

// Builds the tree from expat's element events and stops the parser at the
// first thing a state may not hold.
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser p, const juce::Identifier& type) : parser (p), rootType (type) {}

    juce::ValueTree root;
    bool refused = false;

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    void start (const XML_Char* name, const XML_Char** attributes)
    {
        if (refused)
            return;

        if (depth == Limits::maxDepth || ++elements > Limits::maxElements
            || (depth == 0 && ! juce::String::fromUTF8 (name).equalsIgnoreCase (rootType.toString())))
        {
            refuse();
            return;
        }

        int numAttributes = 0;

        while (attributes[2 * numAttributes] != nullptr)
            ++numAttributes;

        if (numAttributes > Limits::maxAttributesPerElement)
        {
            refuse();
            return;
        }

        // The root keeps the processor's own type however the text spells it.
        juce::ValueTree element (depth == 0 ? rootType : names (name));

        for (auto** a = attributes; *a != nullptr; a += 2)
            element.setProperty (names (a[0]), juce::String::fromUTF8 (a[1], (int) std::strlen (a[1])), nullptr);

        if (depth == 0)
            root = element;
        else
            open[(size_t) depth - 1].appendChild (element, nullptr);

        open[(size_t) depth++] = element;
    }

    void end()
    {
        if (! refused)
            open[(size_t) --depth] = {};
    }

private:
    XML_Parser parser;
    const juce::Identifier& rootType;
    NameCache names;
    std::array<juce::ValueTree, Limits::maxDepth> open;
    int depth = 0;
    int elements = 0;
};

TreeBuilder& builderOf (void* userData)
{
    return *static_cast<TreeBuilder*> (userData);
}
} // namespace

juce::ValueTree readStateText (const char* text, std::size_t numBytes, const juce::Identifier& rootType)
{
    if (numBytes == 0 || numBytes > Limits::maxTextBytes)
        return {};

    // Told the encoding, expat reads UTF-8 whatever the declaration says. It
    // processes no namespaces and no external entities.
    std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree);

    if (parser == nullptr)
        return {};

    TreeBuilder builder (parser.get(), rootType);
    XML_SetUserData (parser.get(), &builder);

    XML_SetElementHandler (
        parser.get(),
        [] (void* b, const XML_Char* name, const XML_Char** attributes) { builderOf (b).start (name, attributes); },
        [] (void* b, const XML_Char*) { builderOf (b).end(); });

    // A state declares nothing: a document type is refused before its
    // declarations are read, so no entity is ever defined or expanded.
    XML_SetStartDoctypeDeclHandler (
        parser.get(),
        [] (void* b, const XML_Char*, const XML_Char*, const XML_Char*, int) { builderOf (b).refuse(); });
    XML_SetEntityDeclHandler (
        parser.get(),
        [] (void* b, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) { builderOf (b).refuse(); });
    XML_SetExternalEntityRefHandler (
        parser.get(),
        [] (XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) { return (int) XML_STATUS_ERROR; });

    if (XML_Parse (parser.get(), text, (int) numBytes, XML_TRUE) != XML_STATUS_OK || builder.refused)
        return {};

    return builder.root;
}

} // namespace pedal
