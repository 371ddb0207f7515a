/*
 * Checks the functions behind the melody display: the piano-roll model built from a DisplayState,
 * the choice of shown chord, note-block widths, and the caption, chord-row and note-label strings.
 * Each test starts from a generated default pattern over A2 with "i VI III VII" and feeds in
 * extreme integers to check that every output stays in range.
 */
#include "pulse/Generator.h"
#include "pulse/MelodyView.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
using pulse::DisplayState;

DisplayState defaults()
{
    DisplayState s;
    s.pattern = pulse::generate ({});
    s.rootNote = 45;
    s.progression = 1; // "i VI III VII"
    return s;
}

TEST (MelodyView, RowsSpanTheNotesWithTwoToSpare)
{
    // Seed 1 under the first chord: degrees 6, 7 and 11 over A2 are G3, A3 and E4.
    const auto roll = pulse::pianoRoll (defaults());
    EXPECT_EQ (roll.columns, 16);
    EXPECT_EQ (roll.notes[0], 64);
    EXPECT_EQ (roll.notes[1], 55);
    EXPECT_EQ (roll.notes[3], pulse::PianoRoll::rest);
    // The span runs from the lowest to the highest sounding note, 55 and 64, widened by two on
    // each side, so 53 to 66 gives 14 rows counting both ends.
    EXPECT_EQ (roll.lowNote, 53);
    EXPECT_EQ (roll.highNote, 66);
    EXPECT_EQ (roll.rows(), 14);

    // Without a sounding step: the root's octave, 17 rows.
    auto silent = defaults();
    silent.pattern = {};
    const auto empty = pulse::pianoRoll (silent);
    // With no sounding step the span is the root's octave, 45 to 57, widened by two on each side.
    EXPECT_EQ (empty.lowNote, 43);
    EXPECT_EQ (empty.highNote, 59);
    EXPECT_EQ (empty.rows(), 17);
}

TEST (MelodyView, ChordShownIsThePlayingOneOrTheFirst)
{
    struct Case
    {
        bool playing;
        int chord;
        int shown;
        int firstNote; // step 0, degree 11 over A2
    };

    // "i VI III VII" shifts the melody by 0, −2, +2, −1 degrees.
    for (auto c : { Case { false, 2, 0, 64 }, Case { true, 0, 0, 64 }, Case { true, 1, 1, 60 },
                    Case { true, 2, 2, 67 }, Case { true, 3, 3, 62 }, Case { true, 17, 3, 62 },
                    Case { true, -4, 0, 64 }, Case { true, INT_MIN, 0, 64 } })
    {
        auto s = defaults();
        s.playing = c.playing;
        s.chord = c.chord;
        // When not playing, the first chord is shown; when playing, the index is clamped to 0–3,
        // so 17 shows 3 and −4 shows 0. Step 0's note moves with that chord's shift: chord 2 turns
        // degree 11 into 13, so 45 + 12 + 10 = 67.
        EXPECT_EQ (pulse::shownChord (s), c.shown) << c.chord;
        EXPECT_EQ (pulse::pianoRoll (s).notes[0], c.firstNote) << c.chord;
    }
}

TEST (MelodyView, AnyStateGivesRowsAndColumnsInRange)
{
    auto s = defaults();

    for (int length : { INT_MIN, -1, 0, 1, 32, 33, INT_MAX })
        for (int scale : { INT_MIN, -1, 0, 4, 7, INT_MAX })
            for (int progression : { INT_MIN, -1, 0, 6, 7, INT_MAX })
                for (int root : { 0, 12, 115, 127 })
                {
                    s.pattern.length = length;
                    s.scale = scale;
                    s.progression = progression;
                    s.rootNote = root;
                    const auto roll = pulse::pianoRoll (s);

                    ASSERT_GE (roll.columns, 1);
                    ASSERT_LE (roll.columns, 32);
                    // The limits −2 and 129 are the MIDI range plus the two spare rows on each
                    // side, and lengths outside 1–32 must still give a column count within it.
                    ASSERT_GE (roll.lowNote, -2);
                    ASSERT_LE (roll.highNote, 129);
                    ASSERT_GE (roll.rows(), 5);

                    for (int i = 0; i < roll.columns; ++i)
                        ASSERT_TRUE (roll.notes[(size_t) i] == pulse::PianoRoll::rest
                                     || (roll.notes[(size_t) i] >= 0 && roll.notes[(size_t) i] <= 127));
                }
}

TEST (MelodyView, BlockWidths)
{
    struct Case
    {
        int length;
        bool slide;
        float gate;
        float width; // in steps of 40 px
    };

    // A plain block spans gate + length − 1 steps less a 3 px gap, so length 3 at gate 0.5 is 2.5
    // × 40 − 3 = 97; a slide spans length + 0.2 steps with no gap; the held part is at least 0.2
    // steps.
    const float stepW = 40.0f;

    for (auto c : { Case { 1, false, 0.5f, 0.5f * 40 - 3 }, Case { 3, false, 0.5f, 2.5f * 40 - 3 },
                    Case { 2, false, 1.0f, 2.0f * 40 - 3 }, Case { 1, true, 0.5f, 1.2f * 40 },
                    Case { 3, true, 0.05f, 3.2f * 40 }, Case { 1, false, 0.05f, 0.2f * 40 - 3 } })
    {
        pulse::Step s;
        s.length = c.length;
        s.slide = c.slide;
        EXPECT_FLOAT_EQ (pulse::blockWidth (s, c.gate, stepW), c.width) << c.length << (c.slide ? " slide" : "");
    }

    // Never narrower than 4 px.
    pulse::Step shortest;
    // A default Step at gate 0.05 on 10 px steps would give 0.2 × 10 − 3 = −1 px, so the 4 px
    // floor applies.
    EXPECT_FLOAT_EQ (pulse::blockWidth (shortest, 0.05f, 10.0f), 4.0f);
}

TEST (MelodyView, CaptionAndChordRow)
{
    const juce::String dot = juce::String::fromUTF8 ("   \xc2\xb7   ");

    EXPECT_EQ (pulse::captionText (45, 0, 1, 1), "A MINOR" + dot + "I VI III VII" + dot + "SEED 1");
    EXPECT_EQ (pulse::captionText (61, 5, 0, 9999), "C# PHRYGIAN DOMINANT" + dot + "NONE" + dot + "SEED 9999");

    // Numerals are joined by two spaces, and the current chord is bracketed only while playing; an
    // out-of-range chord such as 9 brackets nothing rather than being clamped as shownChord clamps
    // it.
    struct Case
    {
        int progression;
        bool playing;
        int chord;
        const char* row;
    };

    for (auto c : { Case { 1, false, 0, "i  VI  III  VII" }, Case { 1, false, 2, "i  VI  III  VII" },
                    Case { 1, true, 0, "[i]  VI  III  VII" }, Case { 1, true, 2, "i  VI  [III]  VII" },
                    Case { 3, true, 3, "i  iv  VI  [v]" }, Case { 0, false, 0, "i  i  i  i" },
                    Case { 1, true, 9, "i  VI  III  VII" } })
        EXPECT_EQ (pulse::chordRowText (c.progression, c.playing, c.chord), c.row);
}

TEST (MelodyView, NoteLabels)
{
    // The octave is note / 12 − 1, so 60 is C4 and 0 is C-1; notes outside 0–127 give an empty
    // label.
    struct Case
    {
        int note;
        const char* label;
    };

    for (auto c : { Case { 45, "A2" }, Case { 57, "A3" }, Case { 60, "C4" }, Case { 0, "C-1" }, Case { 127, "G9" },
                    Case { 61, "C#4" }, Case { -1, "" }, Case { -12, "" }, Case { 128, "" } })
        EXPECT_EQ (pulse::noteLabel (c.note), c.label) << c.note;
}

} // namespace
