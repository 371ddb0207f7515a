// The saved state in the settings file is handed to JUCE's decoder only when
// the size it starts with is plain decimal, held by the text after the dot
// and within what the state reader takes. Whatever passes, JUCE decodes into
// no more bytes than that.

#include "pedal/SavedStateValue.h"
#include "pedal/StateBlob.h"
#include "pedal/tests/SixPrograms.h"

#include <gtest/gtest.h>

#include <string>

using namespace vellmark::test;

namespace
{
constexpr auto maxBytes = pedal::maxStateBlobBytes;

bool isSafe (const juce::String& value)
{
    return pedal::isSafeSavedStateValue ({ value.toRawUTF8(), value.getNumBytesAsUTF8() }, maxBytes);
}

// What the check lets through, JUCE decodes into at most the size it
// promised.
void expectDecodedWithinSize (const juce::String& value)
{
    juce::MemoryBlock decoded;
    EXPECT_TRUE (decoded.fromBase64Encoding (value));
    EXPECT_LE (decoded.getSize(), maxBytes);
    EXPECT_EQ (decoded.getSize(), (size_t) value.upToFirstOccurrenceOf (".", false, false).getLargeIntValue());
}

// An encoded blob with its size replaced.
juce::String withSize (const juce::String& value, const juce::String& size)
{
    return size + "." + value.fromFirstOccurrenceOf (".", false, false);
}

// The encoding of `numBytes` zero bytes.
juce::String encodedZeros (size_t numBytes)
{
    return juce::MemoryBlock (numBytes, true).toBase64Encoding();
}
} // namespace

TEST (SavedStateValue, Table)
{
    struct Case { const char* value; bool safe; };
    const Case cases[] {
        // Sizes JUCE's decoder cannot hold: it tried to allocate them.
        { "2147483648.VMjL", false }, { "-1.VMjL", false }, { "99999999999999999999.VMjL", false },
        // Sizes far beyond their text.
        { "2147483647.", false }, { "100000000000.", false },
        // No plain decimal size.
        { ".VMjL", false }, { "VMjL", false }, { "", false }, { "+3.VMjL", false }, { " 3.VMjL", false },
        { "3 .VMjL", false }, { "\t3.VMjL", false }, { "3\n.VMjL", false }, { "0x3.VMjL", false }, { "3e0.VMjL", false },
        { "\xd9\xa3.VMjL", false }, // an Arabic-Indic three
        // Four characters hold three bytes, three characters two.
        { "3.VMjL", true }, { "0003.VMjL", true }, { "2.VMj", true }, { "4.VMjL", false }, { "3.VMj", false },
        // The decoder takes every character from '+' to 'z' (a second dot
        // among them) and skips the rest.
        { "3.VM.L", true }, { "3.VM jL", true }, { "3.VM~j~", false }, { "3.VMj\xc3\xa9", false },
        { "3.+zVM", true }, { "3.*VMj{", false },
        // Nothing to decode.
        { "0.", true }, { "0.VMjL", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.value + "\"");
        const auto value = juce::String::fromUTF8 (c.value);
        EXPECT_EQ (isSafe (value), c.safe);

        if (c.safe)
            expectDecodedWithinSize (value);
    }
}

TEST (SavedStateValue, AtMostWhatTheStateReaderTakes)
{
    const auto largest = encodedZeros (maxBytes);
    EXPECT_TRUE (isSafe (largest));
    expectDecodedWithinSize (largest);

    EXPECT_FALSE (isSafe (encodedZeros (maxBytes + 1)));
    EXPECT_FALSE (isSafe (withSize (largest, juce::String (maxBytes + 1))));
    EXPECT_FALSE (isSafe (withSize (largest, "1" + juce::String::repeatedString ("0", 40))));
}

TEST (SavedStateValue, StatesTheProgramsSave)
{
    juce::Random random (28);

    for (const auto& program : sixPrograms())
    {
        for (const auto& [name, source, blob] : savedStatesOf (program, random, 1))
        {
            SCOPED_TRACE (juce::String (program.name) + ", " + name);
            const auto value = blob.toBase64Encoding();
            EXPECT_TRUE (isSafe (value));

            juce::MemoryBlock decoded;
            ASSERT_TRUE (decoded.fromBase64Encoding (value));
            EXPECT_EQ (decoded, blob);

            // The text holds exactly the size it gives.
            EXPECT_FALSE (isSafe (withSize (value, juce::String (blob.getSize() + 1))));
        }
    }
}
