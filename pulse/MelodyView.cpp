/*
 * Pure functions that turn a DisplayState into what the display draws: the MIDI note of each step
 * under the shown chord, the span of rows, block widths, and the caption and chord-row strings.
 */
#include "pulse/MelodyView.h"

#include "pulse/Harmony.h"

#include <algorithm>

namespace pulse
{
namespace
{
const juce::StringArray kNoteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// Adding 12 before the second modulo keeps negative notes in 0 … 11.
int pitchClass (int note) { return ((note % 12) + 12) % 12; }
} // namespace

int shownChord (const DisplayState& state)
{
    // The clamp keeps the index inside the progression's four bars.
    return state.playing ? std::clamp (state.chord, 0, 3) : 0;
}

PianoRoll pianoRoll (const DisplayState& state)
{
    PianoRoll roll;
    roll.columns = std::clamp (state.pattern.length, 1, Pattern::maxSteps);
    roll.notes.fill (PianoRoll::rest);

    const auto& intervals = scaleAt (state.scale).intervals;
    const int chord = progressionAt (state.progression).degrees[shownChord (state)];
    // Sentinels outside 0 … 127, so high stays −1 only when no step sounds.
    int low = 128, high = -1;

    for (int i = 0; i < roll.columns; ++i)
    {
        const auto& s = state.pattern.steps[(size_t) i];

        if (! s.on)
            continue;

        const int note = noteFor (s.degree, chord, intervals, state.rootNote);
        roll.notes[(size_t) i] = note;
        low = std::min (low, note);
        high = std::max (high, note);
    }

    if (high < 0)
    {
        low = state.rootNote;
        high = state.rootNote + 12;
    }

    roll.lowNote = low - 2;
    roll.highNote = high + 2;
    return roll;
}

float blockWidth (const Step& step, float gate, float stepWidth)
{
    // With 59.5-pixel steps and gate 0.5, a one-step note is 0.5 × 59.5 − 3 = 26.75 wide and a
    // one-step slide is 1.2 × 59.5 = 71.4.
    const float width = step.slide ? ((float) step.length + 0.2f) * stepWidth
                                   : std::max ((float) (step.length - 1) + gate, 0.2f) * stepWidth - 3.0f;
    return std::max (width, 4.0f);
}

juce::String captionText (int rootNote, int scale, int progression, int seed)
{
    const juce::String dot = juce::String ("   ") + juce::String::charToString ((juce::juce_wchar) 0xb7) + "   ";

    return kNoteNames[pitchClass (rootNote)] + " " + juce::String (scaleAt (scale).name).toUpperCase() + dot
         + juce::String (progressionAt (progression).name).toUpperCase() + dot + "SEED " + juce::String (seed);
}

juce::String chordRowText (int progression, bool playing, int chord)
{
    const auto& degrees = progressionAt (progression).degrees;
    juce::String row;

    for (int k = 0; k < 4; ++k)
    {
        const juce::String numeral (chordName (degrees[k]));

        if (k > 0)
            row << "  ";

        row << (playing && chord == k ? "[" + numeral + "]" : numeral);
    }

    return row;
}

const juce::String& noteLabel (int note)
{
    // Built on the first call: note 60 gives "C" plus 60 / 12 − 1 = 4, so "C4"; note 0 gives
    // "C-1".
    static const auto labels = []
    {
        std::array<juce::String, 128> table;

        for (int n = 0; n < 128; ++n)
            table[(size_t) n] = kNoteNames[n % 12] + juce::String (n / 12 - 1);

        return table;
    }();
    // A static empty string, since the result is returned by reference.
    static const juce::String none;

    return note >= 0 && note < 128 ? labels[(size_t) note] : none;
}

} // namespace pulse
