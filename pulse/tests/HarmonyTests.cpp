/*
 * Checks the fixed scale and progression tables row by row against literal copies, and checks that
 * chord names spell each progression's name. It then tests noteFor on hand-worked examples, on the
 * rule that a chord shifts a melody by a bounded number of scale degrees, and on clamping to the
 * MIDI note range.
 */
#include "pulse/Harmony.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST (Harmony, ScaleTable)
{
    struct Row
    {
        const char* name;
        std::vector<int> intervals;
    };

    const std::vector<Row> expected {
        { "Minor",             { 0, 2, 3, 5, 7, 8, 10 } },
        { "Harmonic Minor",    { 0, 2, 3, 5, 7, 8, 11 } },
        { "Phrygian",          { 0, 1, 3, 5, 7, 8, 10 } },
        { "Dorian",            { 0, 2, 3, 5, 7, 9, 10 } },
        { "Minor Pentatonic",  { 0, 3, 5, 7, 10 } },
        { "Phrygian Dominant", { 0, 1, 4, 5, 7, 8, 10 } },
        { "Major",             { 0, 2, 4, 5, 7, 9, 11 } },
    };

    auto& table = pulse::scales();
    ASSERT_EQ (table.size(), expected.size());
    // Comparing addresses shows that every call returns the same table object, not a fresh one.
    EXPECT_EQ (&table, &pulse::scales()) << "built once";

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_STREQ (table[i].name, expected[i].name);
        EXPECT_EQ (table[i].intervals, expected[i].intervals) << expected[i].name;
    }
}

TEST (Harmony, ProgressionTableAndNumerals)
{
    struct Row
    {
        const char* name;
        int degrees[4];
    };

    const Row expected[] = {
        { "None",         { 0, 0, 0, 0 } },
        { "i VI III VII", { 0, 5, 2, 6 } },
        { "i VII VI VII", { 0, 6, 5, 6 } },
        { "i iv VI v",    { 0, 3, 5, 4 } },
        { "i VI iv v",    { 0, 5, 3, 4 } },
        { "i i VI VII",   { 0, 0, 5, 6 } },
        { "i III VII VI", { 0, 2, 6, 5 } },
    };

    auto& table = pulse::progressions();
    ASSERT_EQ (table.size(), std::size (expected));

    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_STREQ (table[i].name, expected[i].name);

        // Each name spells its chords.
        std::string spelled;

        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (table[i].degrees[k], expected[i].degrees[k]) << expected[i].name;

            // Row 0 is skipped because its name is not made of numerals; every other name must
            // equal its four chord names joined by single spaces.
            if (i > 0)
                spelled += (k > 0 ? " " : "") + std::string (pulse::chordName (table[i].degrees[k]));
        }

        if (i > 0)
        {
            EXPECT_EQ (spelled, expected[i].name);
        }
    }

    const char* numerals[] = { "i", "ii", "III", "iv", "v", "VI", "VII" };

    for (int d = 0; d < 7; ++d)
    {
        EXPECT_STREQ (pulse::chordName (d), numerals[d]);
        // Degrees seven to thirteen give the same numerals as zero to six, so a name depends only
        // on the degree modulo seven.
        EXPECT_STREQ (pulse::chordName (d + 7), numerals[d]);
    }
}

TEST (Harmony, DegreeToNoteExamples)
{
    const auto& minor = pulse::scales()[0].intervals;

    // Worked over A2 (45) in Minor: degree 11 is one octave plus the interval 7, so 45 + 12 + 7 =
    // 64; chord 3 adds three degrees, turning 6 into 9, so 45 + 12 + 3 = 60; degree −1 takes the
    // last interval of the octave below, so 45 − 12 + 10 = 43.
    EXPECT_EQ (pulse::noteFor (11, 0, minor, 45), 64);
    EXPECT_EQ (pulse::noteFor (0, 5, minor, 45), 41); // d = −2: octave −1, interval 8
    EXPECT_EQ (pulse::noteFor (6, 3, minor, 45), 60); // d = 9
    EXPECT_EQ (pulse::noteFor (7, 0, minor, 45), 57); // one octave up
    EXPECT_EQ (pulse::noteFor (-1, 0, minor, 45), 43);
}

TEST (Harmony, ChordsShiftTheMelodyByAtMostHalfAScale)
{
    struct Case
    {
        int scale;
        std::vector<int> shifts; // for the chord degrees 0 … 6
    };

    // Each expected shift folds the chord degree into about half the scale's length: in seven-note
    // Minor, chord 4 moves down three instead of up four; in five-note Minor Pentatonic, chord 3
    // moves down two and chord 5 wraps to no shift.
    for (const auto& c : { Case { 0, { 0, 1, 2, 3, -3, -2, -1 } }, Case { 4, { 0, 1, 2, -2, -1, 0, 1 } } })
    {
        const auto& intervals = pulse::scales()[(size_t) c.scale].intervals;

        for (int chord = 0; chord < 7; ++chord)
            for (int degree = 0; degree < 20; ++degree)
                EXPECT_EQ (pulse::noteFor (degree, chord, intervals, 45),
                           pulse::noteFor (degree + c.shifts[(size_t) chord], 0, intervals, 45))
                    << "scale " << c.scale << " chord " << chord << " degree " << degree;
    }

    // "i VI III VII" moves a seven-degree melody by 0, −2, +2 and −1.
    const auto& minor = pulse::scales()[0].intervals;
    const auto& chords = pulse::progressions()[1].degrees;
    const int shifts[] = { 0, -2, 2, -1 };

    for (int bar = 0; bar < 4; ++bar)
        EXPECT_EQ (pulse::noteFor (7, chords[bar], minor, 45), pulse::noteFor (7 + shifts[bar], 0, minor, 45));
}

TEST (Harmony, NotesStayInMidiRange)
{
    const auto& major = pulse::scales()[6].intervals;
    // Results are clamped to 0–127 after the octave arithmetic, while an in-range root such as 115
    // comes back unchanged at degree 0.
    EXPECT_EQ (pulse::noteFor (200, 0, major, 100), 127);
    EXPECT_EQ (pulse::noteFor (-200, 0, major, 10), 0);
    EXPECT_EQ (pulse::noteFor (0, 0, major, 115), 115);
}
} // namespace
