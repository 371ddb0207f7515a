/*
 * Exercises saving and restoring the echo's state through the XML-in-binary blob. stateOf produces
 * a blob, xmlTextOf exposes its XML so tests can edit attributes as text, and blobOfText turns
 * edited text back into a blob that load feeds to a fresh processor. The tests cover the program
 * attribute, root tag matching and rejected inputs.
 */
#include "echo/tests/EchoTestKit.h"
#include "tests/support/StateBlobs.h"

using namespace vellmark::test;

namespace
{
// Unparseable text leaves the block empty, which then stands for an empty state.
juce::MemoryBlock blobOfText (const juce::String& xmlText)
{
    auto xml = juce::parseXML (xmlText);
    juce::MemoryBlock block;
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}
} // namespace

TEST (EchoState, RoundTrip)
{
    EchoProcessor source;
    source.setCurrentProgram (3);
    setPlain (source, { { "time", 1234 }, { "feedback", 1.02f }, { "width", 0.2f }, { "output", -7.5f }, { "hold", 1 }, { "bypass", 1 } });

    const auto blob = stateOf (source);
    const auto text = xmlTextOf (blob);
    // The root tag is ECHO and carries the current program as its first attribute.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ECHO program=\"3\">")) << text;
    // The first four bytes, read little-endian, must equal the fixed header value that the binary
    // form starts with.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (blob.getData()), 0x21324356u);

    EchoProcessor restored;
    load (restored, blob);
    EXPECT_EQ (restored.getCurrentProgram(), 3);

    for (auto* parameter : source.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        SCOPED_TRACE (ranged->getParameterID());
        EXPECT_FLOAT_EQ (plainOf (restored, ranged->getParameterID().toRawUTF8()),
                         plainOf (source, ranged->getParameterID().toRawUTF8()));
    }
}

TEST (EchoState, ProgramRestoredWithoutApplyingThePreset)
{
    EchoProcessor source;
    setPlain (source, "mix", 0.9f); // Slapback's values, then a change of mix

    // Only the program attribute is changed, so the parameter values in the blob are still
    // Slapback's with mix at 0.9.
    auto text = xmlTextOf (stateOf (source)).replace ("program=\"0\"", "program=\"5\"");

    EchoProcessor restored;
    load (restored, blobOfText (text));
    EXPECT_EQ (restored.getCurrentProgram(), 5);
    // Restoring sets the program number but keeps the saved parameter values rather than applying
    // Tape Wash.
    EXPECT_EQ (plainOf (restored, "mode"), 0.0f);  // not Tape Wash's 1
    EXPECT_NEAR (plainOf (restored, "time"), 95.0f, 1e-3f);
    EXPECT_NEAR (plainOf (restored, "mix"), 0.9f, 1e-6f);

    // An index outside the presets is kept as it is and tolerated.
    load (restored, blobOfText (text.replace ("program=\"5\"", "program=\"42\"")));
    EXPECT_EQ (restored.getCurrentProgram(), 42);
    EXPECT_EQ (restored.getProgramName (42), "");

    // Without the attribute the program is 0.
    load (restored, blobOfText (text.replace ("program=\"5\"", "")));
    EXPECT_EQ (restored.getCurrentProgram(), 0);
}

TEST (EchoState, ForeignAndBrokenBlobsAreIgnored)
{
    EchoProcessor source;
    setPlain (source, "mix", 0.8f);
    const auto text = xmlTextOf (stateOf (source)).replace ("program=\"0\"", "program=\"2\"");

    struct Case
    {
        const char* name;
        juce::MemoryBlock blob;
        bool accepted;
    };

    // The root tag is matched without regard to case. Any other tag, an empty block, or raw XML
    // without the binary header is refused.
    const Case cases[] {
        { "a pedal's blob", blobOfText (text.replace ("ECHO", "PEDAL")), false },
        { "another program's blob", blobOfText (text.replace ("ECHO", "DRUMS")), false },
        { "lower-case root", blobOfText (text.replace ("ECHO", "echo")), true },
        { "empty", juce::MemoryBlock(), false },
        { "bare text", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EchoProcessor echo;
        // Program 6 (Runaway, mix 0.4) is the baseline that a refused blob must leave in place.
        echo.setCurrentProgram (6);
        load (echo, c.blob);

        EXPECT_EQ (echo.getCurrentProgram(), c.accepted ? 2 : 6);
        EXPECT_NEAR (plainOf (echo, "mix"), c.accepted ? 0.8f : 0.4f, 1e-6f);
        // Even an accepted lower-case root leaves the tree's type as ECHO.
        EXPECT_EQ (echo.apvts.state.getType().toString(), "ECHO");
    }
}

TEST (EchoState, DeeplyNestedStatesAreRefused)
{
    expectDeeplyNestedStatesRefused<EchoProcessor> ("ECHO");
}
