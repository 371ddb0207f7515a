// Pattern presets and the saved state with the pattern.

#include "drums/PatternPresets.h"
#include "drums/tests/DrumRig.h"
#include "tests/support/StateBlobs.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vellmark::test;

namespace
{
// One factory pattern: its name and eight 16-character rows, one per voice, where 'X' is an
// accent, 'x' a plain hit and '.' an empty step.
struct PresetRows
{
    const char* name;
    const char* rows[8];
};

// The factory patterns as the drum machine defines them (Kick, Snare, Clap,
// Rim, Closed Hat, Open Hat, Tom, Shaker).
const PresetRows kExpected[] = {
    { "Melodic", { "X...X...X...X...", "................", "....x.......x...", "..x.....x..x..x.", "..x...x...x...x.", "................", "...........x....", "xxXxxxXxxxXxxxXx" } },
    { "Techno", { "X...X...X...X...", "................", "....X.......X...", "........x.....x.", "x.X.x.X.x.X.x.X.", "..X...X...X...X.", "................", "xxxxxxxxxxxxxxxx" } },
    { "Deep", { "X...X...X...X..x", "................", "....x.......x...", "......x.......x.", "..x...x...x...x.", "..............X.", "................", "x.xxx.xxx.xxx.xx" } },
    { "Broken", { "X......x..X.....", "....X.......X..x", "................", "..x...x.....x...", "x.x.x.xxx.x.x.xx", "..............x.", ".........x......", "................" } },
    { "House", { "X...X...X...X...", "................", "....X.......X...", "................", "..X...X...X...X.", "................", "................", "x.x.x.x.x.x.x.x." } },
    { "Minimal", { "X...X...X...X...", "................", "................", "...x..x....x..x.", "..x...x...x...x.", "................", "................", "................" } },
    { "Electro", { "X.....x...X.....", "....X.......X...", "................", "......x.........", "x.x.x.x.x.x.x.x.", "................", "..........x.x...", "................" } },
    { "Empty", { "................", "................", "................", "................", "................", "................", "................", "................" } },
};

// Flattens the grid row by row into 128 digits, adding each cell's value to '0', so cells 0, 1 and
// 2 become '0', '1' and '2'.
std::string gridOf (DrumProcessor& p)
{
    std::string s;

    for (auto& row : p.pattern)
        for (auto& cell : row)
            s += (char) ('0' + cell.load());

    return s;
}

// Gives a preset's rows the same digit form as gridOf: 'X' becomes '2', 'x' becomes '1' and any
// other character '0'.
std::string digitsOf (const PresetRows& preset)
{
    std::string s;

    for (auto* row : preset.rows)
        for (int i = 0; i < 16; ++i)
            s += row[i] == 'X' ? '2' : (row[i] == 'x' ? '1' : '0');

    return s;
}

// A "DRUMS" state with one changed parameter and the given root attributes.
juce::String stateText (std::optional<juce::String> pattern, std::optional<juce::String> patternIndex,
                        const char* root = "DRUMS")
{
    // Each attribute is written only when given, so a test can leave out "pattern" or
    // "patternIndex" altogether; the single PARAM child sets v1Tune to 5 so a test can tell
    // whether the parameters were loaded.
    juce::String attrs;

    if (pattern)
        attrs << " pattern=\"" << *pattern << "\"";
    if (patternIndex)
        attrs << " patternIndex=\"" << *patternIndex << "\"";

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + juce::String (root) + attrs
         + "><PARAM id=\"v1Tune\" value=\"5.0\"/></" + root + ">";
}

float plain (DrumProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// A grid with all 128 steps accented, unlike any factory pattern.
const std::string allTwos (128, '2');
} // namespace

TEST (PatternPresets, TheEightFactoryPatterns)
{
    const auto& presets = drums::patternPresets();
    ASSERT_EQ (presets.size(), 8u);
    DrumProcessor p;

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_STREQ (presets[(size_t) i].name, kExpected[i].name);

        for (int v = 0; v < 8; ++v)
            EXPECT_EQ (std::strlen (presets[(size_t) i].rows[v]), 16u);

        // Loading a preset must both fill the grid and record that preset's index.
        p.loadPatternPreset (i);
        EXPECT_EQ (gridOf (p), digitsOf (kExpected[i])) << kExpected[i].name;
        EXPECT_EQ (p.patternIndex.load(), i);
    }
}

TEST (PatternPresets, IndexOutsideTheListLoadsTheNearest)
{
    DrumProcessor p;
    // A negative index loads the first preset's grid and a too-large one the last ("Empty", all
    // zeros), yet the index is stored as given, not clamped.
    p.loadPatternPreset (-1);
    EXPECT_EQ (gridOf (p), digitsOf (kExpected[0]));
    EXPECT_EQ (p.patternIndex.load(), -1);

    p.loadPatternPreset (12);
    EXPECT_EQ (gridOf (p), std::string (128, '0'));
    EXPECT_EQ (p.patternIndex.load(), 12);
}

TEST (DrumState, FreshSaveHoldsTheMelodicPattern)
{
    DrumProcessor p;
    // The blob starts with the four bytes "VC2!", then a little-endian 32-bit length equal to the
    // blob size minus 9, that is minus the 8 header bytes and one trailing zero byte; the XML text
    // lies between.
    auto blob = stateOf (p);
    auto* bytes = static_cast<const unsigned char*> (blob.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    auto xml = juce::parseXML (xmlTextOf (blob));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "DRUMS");
    // The first 16 digits are the kick row of "Melodic", an accent on every fourth step; the root
    // holds one child element per parameter, 45 in all.
    EXPECT_EQ (xml->getStringAttribute ("pattern").substring (0, 16), "2000200020002000");
    EXPECT_EQ (xml->getStringAttribute ("pattern").toStdString(), digitsOf (kExpected[0]));
    EXPECT_EQ (xml->getStringAttribute ("patternIndex"), "0");
    EXPECT_EQ (xml->getNumChildElements(), 45);

    // Saving does not change the live tree.
    EXPECT_FALSE (p.apvts.state.hasProperty ("pattern"));
}

TEST (DrumState, RoundTripIsByteIdentical)
{
    DrumProcessor a;
    auto& sw = *a.apvts.getParameter ("swing");
    sw.setValueNotifyingHost (sw.convertTo0to1 (0.3f));
    auto& pan = *a.apvts.getParameter ("v4Pan");
    pan.setValueNotifyingHost (pan.convertTo0to1 (-0.7f));
    auto& seq = *a.apvts.getParameter ("sequencer");
    seq.setValueNotifyingHost (0.0f);
    // Preset 3 with two cells changed gives a grid that matches no preset, so the restored grid
    // can only come from the saved pattern.
    a.loadPatternPreset (3);
    a.pattern[6][15].store (2);
    a.pattern[0][0].store (0);

    const auto first = stateOf (a);

    DrumProcessor b;
    load (b, first);
    EXPECT_EQ (gridOf (b), gridOf (a));
    EXPECT_EQ (b.patternIndex.load(), 3);
    EXPECT_FLOAT_EQ (plain (b, "swing"), 0.3f);
    EXPECT_FLOAT_EQ (plain (b, "v4Pan"), -0.7f);
    EXPECT_EQ (plain (b, "sequencer"), 0.0f);

    // Saving the restored processor must give the very same bytes, and loading the blob a second
    // time into that processor must not change them.
    EXPECT_EQ (stateOf (b), first);
    load (b, first);
    EXPECT_EQ (stateOf (b), first);
}

TEST (DrumState, RootNameIsComparedWithoutCase)
{
    DrumProcessor p;
    // The lowercase root "drums" is accepted, and the restored tree's type is "DRUMS" again.
    load (p, blobOf (stateText (allTwos, "4", "drums")));
    EXPECT_EQ (gridOf (p), allTwos);
    EXPECT_EQ (p.patternIndex.load(), 4);
    EXPECT_EQ (plain (p, "v1Tune"), 5.0f);
    EXPECT_EQ (p.apvts.state.getType().toString(), "DRUMS");
}

TEST (DrumState, UnreadableOrForeignStatesChangeNothing)
{
    // Foreign roots, malformed XML, an empty text, a bare header, an empty block, a blob cut in
    // half and one whose first header byte is changed.
    const juce::MemoryBlock bad[] = {
        blobOf (stateText (allTwos, "4", "PEDAL")),
        blobOf (stateText (allTwos, "4", "ECHO")),
        blobOf ("<DRUMS pattern=\"" + allTwos + "\"><PARAM></DRUMS>"), // not well formed
        blobOf (""),
        juce::MemoryBlock ("VC2!", 4),
        juce::MemoryBlock (),
        [] { auto b = blobOf (stateText (allTwos, "4")); b.setSize (b.getSize() / 2); return b; }(), // truncated
        [] { auto b = blobOf (stateText (allTwos, "4")); static_cast<char*> (b.getData())[0] = 'X'; return b; }(),
    };

    for (const auto& blob : bad)
    {
        // A fresh processor per blob; its saved state and its grid must be the same before and
        // after the failed load.
        DrumProcessor p;
        const auto before = stateOf (p);
        load (p, blob);
        EXPECT_EQ (stateOf (p), before);
        EXPECT_EQ (gridOf (p), digitsOf (kExpected[0]));
    }

    DrumProcessor p;
    // A null pointer with a nonzero size also leaves the processor as it was.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (p.patternIndex.load(), 0);
}

TEST (DrumState, PatternOfAnotherLengthLeavesTheGrid)
{
    // Patterns of 0, 127, 129 and 256 characters are all ignored; only exactly 128 characters
    // replace the grid.
    for (int length : { 0, 127, 129, 256 })
    {
        DrumProcessor p;
        p.loadPatternPreset (4);
        load (p, blobOf (stateText (std::string ((size_t) length, '1'), "6")));

        EXPECT_EQ (gridOf (p), digitsOf (kExpected[4])) << length;
        EXPECT_EQ (p.patternIndex.load(), 6); // the rest of the state still loads
        EXPECT_EQ (plain (p, "v1Tune"), 5.0f);
    }

    // No "pattern" at all, no "patternIndex": the grid stays, the index becomes 0.
    DrumProcessor p;
    p.loadPatternPreset (2);
    load (p, blobOf (stateText ({}, {})));
    EXPECT_EQ (gridOf (p), digitsOf (kExpected[2]));
    EXPECT_EQ (p.patternIndex.load(), 0);
}

TEST (DrumState, PatternCharactersMapByCodePoint)
{
    // Characters, not bytes, are counted: 128 characters of which some take
    // several bytes are a whole pattern, and those above '1' are accents.
    juce::String text;
    for (int i = 0; i < 128; ++i)
    {
        switch (i % 8)
        {
            case 0: text << "0"; break;
            case 1: text << "1"; break;
            case 2: text << "2"; break;
            case 3: text << "x"; break;                               // above '1': accent
            case 4: text << " "; break;                               // below '0': off
            case 5: text << juce::String::fromUTF8 ("\xc3\xa9"); break; // U+00E9, two bytes: accent
            case 6: text << "/"; break;                               // just below '0': off
            default: text << juce::String::fromUTF8 ("\xe2\x82\xac"); break; // U+20AC, three bytes: accent
        }
    }

    ASSERT_EQ (text.length(), 128);
    ASSERT_GT ((int) text.getNumBytesAsUTF8(), 128);

    DrumProcessor p;
    load (p, blobOf (stateText (text, "9")));

    // The expected cell for each of the eight characters in turn: '0' gives 0, '1' 1, '2' 2, 'x'
    // 2, space 0, U+00E9 2, '/' 0 and U+20AC 2, hence "01220202".
    std::string expected;
    for (int i = 0; i < 128; ++i)
        expected += "01220202"[i % 8];

    EXPECT_EQ (gridOf (p), expected);
    EXPECT_EQ (p.patternIndex.load(), 9); // no preset is loaded for it

    // 128 bytes that are fewer than 128 characters are not a whole pattern.
    juce::String shortText;
    // 64 two-byte characters make 128 bytes but only 64 characters, so the grid keeps the first
    // preset.
    for (int i = 0; i < 64; ++i)
        shortText << juce::String::fromUTF8 ("\xc3\xa9");

    ASSERT_EQ ((int) shortText.getNumBytesAsUTF8(), 128);
    DrumProcessor q;
    load (q, blobOf (stateText (shortText, "1")));
    EXPECT_EQ (gridOf (q), digitsOf (kExpected[0]));
}

TEST (DrumState, RestoringDoesNotReloadTheNamedPreset)
{
    DrumProcessor p;
    load (p, blobOf (stateText (allTwos, "7"))); // 7 is "Empty", the grid says otherwise
    EXPECT_EQ (gridOf (p), allTwos);
    EXPECT_EQ (p.patternIndex.load(), 7);

    // Parameters the blob does not name take their defaults.
    EXPECT_FLOAT_EQ (plain (p, "v0Level"), 0.95f);
    EXPECT_EQ (plain (p, "v1Tune"), 5.0f);
}
