#include "pedal/StateBlob.h"

#include <cmath>
#include <cstring>

namespace pedal
{
namespace
{
constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!"

const juce::Identifier idId { "id" };
const juce::Identifier valueId { "value" };

// Our trees are two levels deep (root and "PARAM"); anything much deeper is
// not ours, and JUCE's parser recurses once per level.
constexpr int maxElementDepth = 8;

// Walks a state text as XML before JUCE's parser sees it and accepts only
// documents that parser reads element for element the same way: elements
// with quoted attributes, text with the predefined and numeric character
// references, comments, processing instructions and CDATA sections, and
// around the root nothing but comments, processing instructions and white
// space. Everything else is refused: a document type, a stray character in a
// tag, an unknown entity, a closing tag that does not match, a text cut
// short. On such input JUCE's parser carries on from wherever it stopped
// and may find elements that a simpler scan never counted.
class StateTextWalk
{
public:
    explicit StateTextWalk (juce::String::CharPointerType text) : p (text) {}

    bool isAcceptableDocument()
    {
        return skipMisc() && element (1) && skipMisc() && p.isEmpty();
    }

private:
    juce::String::CharPointerType p;

    static bool isSpace (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // A subset of what JUCE's parser takes as a name, so both end a name at
    // the same character.
    static bool isNameChar (juce::juce_wchar c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (const char* s) const
    {
        return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (s), (int) std::strlen (s)) == 0;
    }

    bool skip (const char* s)
    {
        if (! startsWith (s))
            return false;

        p += (int) std::strlen (s);
        return true;
    }

    // Moves past the first `end`, as JUCE's parser ends comments, processing
    // instructions and CDATA sections.
    bool skipPast (const char* end)
    {
        auto index = p.indexOf (juce::CharPointer_ASCII (end));

        if (index < 0)
            return false;

        p += index + (int) std::strlen (end);
        return true;
    }

    void skipSpace()
    {
        while (isSpace (*p))
            ++p;
    }

    bool name()
    {
        auto start = p;

        while (isNameChar (*p))
            ++p;

        return p != start;
    }

    // "<!--" and "<?" with what follows them, if the text is at either.
    bool skipCommentOrInstruction (bool& skipped)
    {
        skipped = true;

        if (skip ("<!--"))
            return skipPast ("-->");

        if (skip ("<?"))
            return name() && skipPast ("?>");

        skipped = false;
        return true;
    }

    bool skipMisc()
    {
        for (bool skipped = true; skipped;)
        {
            skipSpace();

            if (! skipCommentOrInstruction (skipped))
                return false;
        }

        return true;
    }

    bool digits (int (*valueOf) (juce::juce_wchar), juce::int64 base)
    {
        juce::int64 value = 0;
        int count = 0;

        for (; valueOf (*p) >= 0 && count < 7; ++p, ++count)
            value = value * base + valueOf (*p);

        return count > 0 && value > 0 && value <= 0x10ffff && skip (";");
    }

    // After '&': a predefined entity or a character reference.
    bool reference()
    {
        ++p;

        for (auto* entity : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (skip (entity))
                return true;

        if (skip ("#x"))
            return digits ([] (juce::juce_wchar c) { return juce::CharacterFunctions::getHexDigitValue (c); }, 16);

        if (skip ("#"))
            return digits ([] (juce::juce_wchar c) { return c >= '0' && c <= '9' ? (int) (c - '0') : -1; }, 10);

        return false;
    }

    bool attribute()
    {
        if (! name())
            return false;

        skipSpace();

        if (! skip ("="))
            return false;

        skipSpace();
        auto quote = *p;

        if (quote != '"' && quote != '\'')
            return false;

        for (++p;;)
        {
            auto c = *p;

            if (c == quote)
            {
                ++p;
                return true;
            }

            if (c == 0 || c == '<')
                return false;

            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                ++p;
            }
        }
    }

    bool element (int depth)
    {
        if (depth > maxElementDepth || ! skip ("<"))
            return false;

        auto tag = p;

        if (! name())
            return false;

        auto tagBytes = (size_t) (p.getAddress() - tag.getAddress());

        for (;;)
        {
            auto spaced = isSpace (*p);
            skipSpace();

            if (skip ("/>"))
                return true;

            if (skip (">"))
                break;

            if (! spaced || ! attribute())
                return false;
        }

        for (;;)
        {
            if (skip ("</"))
            {
                auto closing = p;

                if (! name() || (size_t) (p.getAddress() - closing.getAddress()) != tagBytes
                    || std::memcmp (closing.getAddress(), tag.getAddress(), tagBytes) != 0)
                    return false;

                skipSpace();
                return skip (">");
            }

            bool skipped = false;

            if (! skipCommentOrInstruction (skipped))
                return false;

            if (skipped)
                continue;

            if (skip ("<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("<"))
            {
                if (! element (depth + 1))
                    return false;
            }
            else if (*p == '&')
            {
                if (! reference())
                    return false;
            }
            else if (p.isEmpty())
            {
                return false;
            }
            else
            {
                ++p;
            }
        }
    }
};
} // namespace

bool isAcceptableStateText (const juce::String& xmlText)
{
    return StateTextWalk (xmlText.getCharPointer()).isAcceptableDocument();
}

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

    for (auto child : tree)
    {
        if (child.hasProperty (valueId) && ! std::isfinite ((double) child.getProperty (valueId)))
            child.removeProperty (valueId, nullptr);
    }

    return tree;
}

} // namespace pedal
