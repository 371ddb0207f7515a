/*
 * Holds the scale and progression tables, lookups that clamp an index into them, chord numerals,
 * and the mapping from a degree under a chord to a MIDI note that the display and the clip export
 * both call.
 */
#include "pulse/Harmony.h"

#include <algorithm>
#include <cmath>

namespace pulse
{
namespace
{
constexpr const char* kChordNames[] = { "i", "ii", "III", "iv", "v", "VI", "VII" };
} // namespace

const std::vector<Scale>& scales()
{
    // A function-local static, built on the first call; every later call returns the same table.
    static const std::vector<Scale> table {
        { "Minor",             { 0, 2, 3, 5, 7, 8, 10 } },
        { "Harmonic Minor",    { 0, 2, 3, 5, 7, 8, 11 } },
        { "Phrygian",          { 0, 1, 3, 5, 7, 8, 10 } },
        { "Dorian",            { 0, 2, 3, 5, 7, 9, 10 } },
        { "Minor Pentatonic",  { 0, 3, 5, 7, 10 } },
        { "Phrygian Dominant", { 0, 1, 4, 5, 7, 8, 10 } },
        { "Major",             { 0, 2, 4, 5, 7, 9, 11 } },
    };
    return table;
}

const std::vector<Progression>& progressions()
{
    static const std::vector<Progression> table {
        { "None",         { 0, 0, 0, 0 } },
        { "i VI III VII", { 0, 5, 2, 6 } },
        { "i VII VI VII", { 0, 6, 5, 6 } },
        { "i iv VI v",    { 0, 3, 5, 4 } },
        { "i VI iv v",    { 0, 5, 3, 4 } },
        { "i i VI VII",   { 0, 0, 5, 6 } },
        { "i III VII VI", { 0, 2, 6, 5 } },
    };
    return table;
}

const Scale& scaleAt (int index)
{
    auto& table = scales();
    // An index past either end takes the nearest entry: 9 gives Major, −1 gives Minor.
    return table[(size_t) std::clamp (index, 0, (int) table.size() - 1)];
}

const Progression& progressionAt (int index)
{
    auto& table = progressions();
    return table[(size_t) std::clamp (index, 0, (int) table.size() - 1)];
}

const char* chordName (int degree)
{
    // Adding 7 before the second modulo maps negative degrees too: −1 gives VII.
    return kChordNames[((degree % 7) + 7) % 7];
}

int noteFor (int degree, int chordDegree, const std::vector<int>& intervals, int rootNote)
{
    const int size = (int) intervals.size();

    if (size == 0)
        return std::clamp (rootNote, 0, 127);

    const int r = chordDegree % size;
    // With seven degrees, chord VI (5) gives r = 5, above 3, so shift −2; degree 0 becomes d = −2,
    // octave −1, index 5, so Minor over 45 plays 45 + 8 − 12 = 41.
    const int shift = r > size / 2 ? r - size : r;

    const int d = degree + shift;
    const int octave = (int) std::floor ((float) d / (float) size);
    const int index = std::clamp (d - octave * size, 0, size - 1);

    return std::clamp (rootNote + intervals[(size_t) index] + 12 * octave, 0, 127);
}

} // namespace pulse
