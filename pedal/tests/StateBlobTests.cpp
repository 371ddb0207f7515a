/*
 * Checks the envelope around a pedal's saved state and how loading reads it, using the probe pedal
 * and the stateOf, blobOf, xmlTextOf and load helpers. A blob is a four-byte magic, a four-byte
 * little-endian length of the text, the XML text and a closing zero byte. Each test saves from or
 * loads into fresh processors and compares plain parameter values, the current program and the
 * saved bytes. Blobs that are malformed, foreign, too deep or over the limits must leave a
 * processor as it was, byte for byte; accepted ones take defaults for what they lack and save
 * again to bytes that load the same.
 */
#include "pedal/StateBlob.h"
#include "pedal/StateTextReader.h"
#include "pedal/tests/ProbePedal.h"
#include "tests/support/StateBlobs.h"

#include <gtest/gtest.h>

#include <climits>

using namespace vellmark::test;

namespace
{
// Reads the parameter's plain value, in its own range rather than 0 to 1, from the tree's raw
// atomic.
float plain (ProbePedal& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// A pedal that shares "gain" and "tone" with the probe and has its own "depth".
class OtherPedal : public pedal::Processor
{
public:
    // Shares the probe's spec; its one preset, Only, gives the gain 0.1 and depth 0.9 that
    // AnotherPedalsBlobLoads finds in its saved state.
    OtherPedal() : pedal::Processor (vellmark::test::probeSpec(), layout(), { { "Only", { { "gain", 0.1f }, { "depth", 0.9f } } } }) {}
    const juce::String getName() const override { return "Other"; }
    double getTailLengthSeconds() const override { return 0.0; }

protected:
    // No audio runs in these tests, so the engine does nothing.
    void prepareEngine (double, int) override {}
    void processEngine (float*, float*, int, const Transport&) override {}

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        pedal::FloatParameterAdder add { l };
        add ("gain", "Gain", { 0.0f, 1.0f }, 0.5f, pedal::pct);
        add ("tone", "Tone", { -1.0f, 1.0f }, 0.0f, pedal::bip);
        add ("depth", "Depth", { 0.0f, 1.0f }, 0.3f, pedal::pct);
        // With gain and tone, bypass is a third ID the probe also has.
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
        return l;
    }
};
} // namespace

TEST (StateBlob, EnvelopeAndText)
{
    ProbePedal probe;
    auto blob = stateOf (probe);
    auto* bytes = static_cast<const unsigned char*> (blob.getData());

    // Nine bytes of envelope: four of magic, four of length, one closing zero; more than nine
    // means at least one byte of text.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length counts only the text: a 300-byte blob holds 291.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    auto text = xmlTextOf (blob);
    // Declaration and root sit on one line with a space between, and the program is saved as an
    // attribute of the root.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PEDAL program=\"0\">"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // One PARAM per parameter, sorted by ID, each id then value.
    EXPECT_TRUE (text.contains ("<PARAM id=\"bypass\" value=\"0.0\"/>"
                                "<PARAM id=\"gain\" value=\"0.800000011920929\"/>"
                                "<PARAM id=\"level\" value=\"0.0\"/>"
                                "<PARAM id=\"mode\" value=\"0.0\"/>"
                                "<PARAM id=\"tone\" value=\"-0.5\"/></PEDAL>"))
        << text;

    // Saving does not touch the live tree.
    EXPECT_FALSE (probe.apvts.state.hasProperty ("program"));

    // The blob replaces whatever the block held before.
    juce::MemoryBlock reused (1000, true);
    // A 1000-byte block of zeros comes back equal to the blob, so saving sets the block's size
    // rather than appending to it.
    probe.getStateInformation (reused);
    EXPECT_EQ (reused, blob);
}

TEST (StateBlob, RoundTripRestoresParametersAndProgram)
{
    ProbePedal a;
    // Preset 1 sets mode 2 and level 6; gain is changed after it, so the round trip must keep 0.25
    // rather than apply the preset again.
    a.setCurrentProgram (1);
    a.apvts.getParameter ("gain")->setValueNotifyingHost (0.25f);
    auto blob = stateOf (a);

    ProbePedal b;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (b.getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ (plain (b, "gain"), 0.25f);
    EXPECT_FLOAT_EQ (plain (b, "mode"), 2.0f);
    EXPECT_FLOAT_EQ (plain (b, "level"), 6.0f);
    EXPECT_EQ (stateOf (b), blob);
}

TEST (StateBlob, MalformedOrForeignBlobsChangeNothing)
{
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    const juce::String good = header + "<PEDAL program=\"1\"><PARAM id=\"gain\" value=\"0.1\"/></PEDAL>";

    // Fifty thousand unclosed elements under the root.
    const auto deep = header + "<PEDAL>" + juce::String::repeatedString ("<a>", 50000);

    struct Case { const char* name; juce::MemoryBlock blob; };
    // Length 40 keeps the 39 bytes of declaration and space and only the '<' of the root.
    std::vector<Case> cases {
        { "four bytes", juce::MemoryBlock (blobOf (good).getData(), 4) }, // the magic alone: no length to read
        { "seven bytes", juce::MemoryBlock (blobOf (good).getData(), 7) },
        { "eight bytes", juce::MemoryBlock (blobOf (good).getData(), 8) },
        { "wrong magic", blobOf (good, -1, 0x12345678) },
        { "length 0", blobOf (good, 0) },
        { "negative length", blobOf (good, -5) },
        { "not well-formed", blobOf (header + "<PEDAL program=\"1\"><PARAM id=\"gain\" value=\"0.1\"></PEDAL>") },
        { "empty text", blobOf ("", 1) },
        { "another root", blobOf (header + "<ECHO program=\"1\"><PARAM id=\"gain\" value=\"0.1\"/></ECHO>") },
        { "truncated inside the text", blobOf (good, 40) },
        { "cut inside the root's start tag", blobOf (header + "<PEDAL program=\"1\"") },
        { "cut inside the closing tag", blobOf (good.dropLastCharacters (3)) },
        { "entity expansion", blobOf ("<?xml version=\"1.0\"?><!DOCTYPE PEDAL [<!ENTITY a \"&a;&a;\">]><PEDAL program=\"&a;\"/>") },
        { "entity declaration without doctype keyword case", blobOf ("<!doctype PEDAL [<!entity a \"x\">]><PEDAL program=\"1\"/>") },
        { "nested 50000 deep", blobOf (deep) },
        { "not XML at all", blobOf ("hello") },
    };
    // An empty block, so setStateInformation gets no data and a size of 0.
    cases.push_back ({ "no data", juce::MemoryBlock() });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProbePedal probe;
        // Saved before loading so the check covers every byte, not just program and parameters.
        auto before = stateOf (probe);
        probe.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (probe.getCurrentProgram(), 0);
        EXPECT_EQ (stateOf (probe), before);
    }
}

TEST (StateBlob, AcceptedBlobs)
{
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    {
        SCOPED_TRACE ("root in lower case");
        ProbePedal probe;
        // A lower-case root is taken, and the state saves again with the root in upper case.
        auto blob = blobOf (header + "<pedal program=\"1\"><PARAM id=\"gain\" value=\"0.1\"/></pedal>");
        probe.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (probe.getCurrentProgram(), 1);
        EXPECT_NEAR (plain (probe, "gain"), 0.1f, 1e-6);
        EXPECT_TRUE (xmlTextOf (stateOf (probe)).contains ("<PEDAL program=\"1\">"));
    }
    {
        SCOPED_TRACE ("program is restored, not applied; missing parameters take defaults");
        ProbePedal probe;
        // Program 5 is only stored: the probe has no preset 5 to name, and gain keeps its default
        // 0.5 rather than any preset's value.
        auto blob = blobOf (header + "<PEDAL program=\"5\"><PARAM id=\"level\" value=\"-3.0\"/></PEDAL>");
        probe.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (probe.getCurrentProgram(), 5);
        EXPECT_FLOAT_EQ (plain (probe, "level"), -3.0f);
        EXPECT_FLOAT_EQ (plain (probe, "gain"), 0.5f);
        EXPECT_EQ (probe.getProgramName (5), "");
    }
    {
        SCOPED_TRACE ("no program attribute, out-of-range and non-finite values");
        ProbePedal probe;
        auto blob = blobOf (header + "<PEDAL><PARAM id=\"gain\" value=\"nan\"/><PARAM id=\"tone\" value=\"inf\"/>"
                                     "<PARAM id=\"level\" value=\"99\"/><PARAM id=\"mode\" value=\"abc\"/></PEDAL>");
        // Program 1 first, so reading 0 shows a missing program attribute resets it. Values that
        // are not finite or not numbers take the parameter's default; 99 for level reads as 12.
        probe.setCurrentProgram (1);
        probe.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (probe.getCurrentProgram(), 0);
        EXPECT_FLOAT_EQ (plain (probe, "gain"), 0.5f);
        EXPECT_FLOAT_EQ (plain (probe, "tone"), 0.0f);
        EXPECT_FLOAT_EQ (plain (probe, "level"), 12.0f);
        EXPECT_FLOAT_EQ (plain (probe, "mode"), 0.0f);
        EXPECT_FALSE (xmlTextOf (stateOf (probe)).containsIgnoreCase ("nan"));
    }
    {
        SCOPED_TRACE ("a program that is not a number reads as 0; a length beyond the data reads what is there");
        ProbePedal probe;
        probe.setCurrentProgram (1);
        auto text = header + "<PEDAL program=\"x\"><PARAM id=\"gain\" value=\"0.75\"/></PEDAL>";
        // The length field claims 500 bytes more than the text holds; the text that is there is
        // still read.
        auto blob = blobOf (text, (int) text.getNumBytesAsUTF8() + 500);
        probe.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (probe.getCurrentProgram(), 0);
        EXPECT_FLOAT_EQ (plain (probe, "gain"), 0.75f);
    }
}

TEST (StateBlob, AnotherPedalsBlobLoads)
{
    OtherPedal other;
    // Tone's range is -1 to 1, so 0.4 goes through convertTo0to1 before it is set.
    other.apvts.getParameter ("tone")->setValueNotifyingHost (other.apvts.getParameter ("tone")->convertTo0to1 (0.4f));
    auto blob = stateOf (other);

    ProbePedal probe;
    probe.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (plain (probe, "gain"), 0.1f);          // shared: the blob's value
    EXPECT_NEAR (plain (probe, "tone"), 0.4f, 1e-6);
    EXPECT_FLOAT_EQ (plain (probe, "level"), 0.0f);         // not in the blob: default
    EXPECT_FLOAT_EQ (plain (probe, "gain"), 0.1f);

    // Depth, which the probe lacks, stays in the saved text with the float 0.9 written as a
    // double; level is added with its default.
    auto text = xmlTextOf (stateOf (probe));
    EXPECT_TRUE (text.contains ("<PARAM id=\"depth\" value=\"0.8999999761581421\"/>")) << text; // kept
    EXPECT_TRUE (text.contains ("<PARAM id=\"level\" value=\"0.0\"/>")) << text;                 // appended
}

TEST (StateBlob, DeeplyNestedStatesAreRefused)
{
    // The shared check for every program, run here with the probe's root.
    expectDeeplyNestedStatesRefused<ProbePedal> ("PEDAL");
}

TEST (StateBlob, NumbersAreReadOnlyWhenClean)
{
    struct Case { const char* program; const char* gain; int expectedProgram; float expectedGain; };
    // Program takes a whole int in plain decimal, from INT_MIN to INT_MAX; gain takes a leading
    // plus and an exponent. Trailing text, a leading space, a fraction or hex for program,
    // overflow and nan each reject the number, so program reads 0 and gain its default 0.5.
    const Case cases[] {
        { "7", "0.25", 7, 0.25f },
        { "-2147483648", "+0.3", INT_MIN, 0.3f },
        { "2147483647", "1e-1", INT_MAX, 0.1f },
        { "1abc", "0.25abc", 0, 0.5f },          // the default, not 0.25
        { " 2", " 0.25", 0, 0.5f },
        { "1.0", "1e39", 0, 0.5f },
        { "2147483648", "nan", 0, 0.5f },
        { "0x10", "1e99999999999", 0, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.program) + ", " + c.gain);
        ProbePedal probe;
        // Program 1 first, so a program that reads 0 is seen to be reset.
        probe.setCurrentProgram (1);
        // No XML declaration: the root alone is taken.
        load (probe, blobOf (juce::String ("<PEDAL program=\"") + c.program + "\"><PARAM id=\"gain\" value=\"" + c.gain + "\"/></PEDAL>"));
        EXPECT_EQ (probe.getCurrentProgram(), c.expectedProgram);
        EXPECT_FLOAT_EQ (plain (probe, "gain"), c.expectedGain);
    }
}

// A state lacking a parameter's value, or holding one the parameter cannot
// take exactly, is saved with the parameter's value whatever the processor
// held before, so it saves the same bytes as a processor that loads it fresh.
TEST (StateBlob, EveryParameterIsSavedWithItsValue)
{
    // Gain lacks a value and mode's 0.25 is off its steps; the saved text must show gain 0.5 and
    // mode 0.0.
    const auto blob = blobOf ("<PEDAL program=\"0\"><PARAM id=\"gain\"/><PARAM id=\"mode\" value=\"0.25\"/></PEDAL>");

    ProbePedal fresh;
    load (fresh, blob);
    const auto text = xmlTextOf (stateOf (fresh));
    EXPECT_TRUE (text.contains ("<PARAM id=\"gain\" value=\"0.5\"/><PARAM id=\"mode\" value=\"0.0\"/>")) << text;

    // Already at those values, and saved once.
    ProbePedal used;
    used.apvts.getParameter ("gain")->setValueNotifyingHost (used.apvts.getParameter ("gain")->convertTo0to1 (0.5f));
    used.apvts.getParameter ("mode")->setValueNotifyingHost (0.0f);
    // One save before the load, so the later save is compared after the processor has already
    // written its state once.
    stateOf (used);
    load (used, blob);
    EXPECT_EQ (xmlTextOf (stateOf (used)), text);
}

// The limits count a state as the processor will save it again: with a child
// for each of the probe's five parameters and its "program".
TEST (StateBlob, LimitsCountWhatTheProcessorAdds)
{
    using Limits = pedal::StateTextLimits;
    // With n foreign children the saved state holds the root, n children and five PARAM children,
    // n + 6 elements in all, so maxElements - 6 is the most taken.
    const auto children = [] (int n) { return "<PEDAL>" + juce::String::repeatedString ("<b/>", n) + "</PEDAL>"; };
    // The processor adds program to the root, so maxAttributesPerElement - 1 foreign attributes
    // are the most taken.
    const auto rootAttributes = [] (int n)
    {
        juce::String text ("<PEDAL");
        for (int i = 0; i < n; ++i)
            text << " a" << i << "=\"1\"";
        return text + "/>";
    };

    struct Case { const char* name; juce::String text; bool accepted; };
    // A PARAM with id and six foreign attributes is taken; with the value the processor writes it
    // carries eight.
    const Case cases[] {
        { "most foreign children", children (Limits::maxElements - 6), true },
        { "one more", children (Limits::maxElements - 5), false },
        { "most foreign root attributes", rootAttributes (Limits::maxAttributesPerElement - 1), true },
        { "one more", rootAttributes (Limits::maxAttributesPerElement), false },
        { "most on a parameter without a value", "<PEDAL><PARAM id=\"gain\" a=\"1\" b=\"1\" c=\"1\" d=\"1\" e=\"1\" f=\"1\"/></PEDAL>", true },
        { "one more", "<PEDAL><PARAM id=\"gain\" a=\"1\" b=\"1\" c=\"1\" d=\"1\" e=\"1\" f=\"1\" g=\"1\"/></PEDAL>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProbePedal probe;
        // Program 1 makes every accepted state differ from before, since none of these texts has a
        // program attribute and so each loads as 0.
        probe.setCurrentProgram (1);
        const auto before = stateOf (probe);
        load (probe, blobOf (c.text));
        const auto after = stateOf (probe);
        EXPECT_EQ (after != before, c.accepted);

        // What was saved after loading must itself load and save to the same bytes, so it must
        // still be within the limits.
        ProbePedal again;
        load (again, after);
        EXPECT_EQ (stateOf (again), after);
    }
}
