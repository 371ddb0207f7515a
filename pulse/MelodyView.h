#pragma once

// What the melody display draws, as plain values: the piano roll of a pattern
// under the chord being shown, the width of a note's block, and the texts
// under the grid. Kept apart from the component so it can be checked without
// painting.

#include "pulse/Pattern.h"

#include <juce_core/juce_core.h>

#include <array>

namespace pulse
{

// Everything the display shows, read at one moment.
struct DisplayState
{
    Pattern pattern;
    int playingStep = -1;  // step the sequencer last reached, −1 when stopped
    int chord = 0;         // bar of the progression it is in, 0 … 3
    bool playing = false;
    int rootNote = 45;
    int scale = 0;
    int progression = 0;
    float gate = 0.5f;
    int seed = 1;

    bool operator== (const DisplayState& o) const
    {
        return pattern == o.pattern && playingStep == o.playingStep && chord == o.chord && playing == o.playing
            && rootNote == o.rootNote && scale == o.scale && progression == o.progression && gate == o.gate
            && seed == o.seed;
    }

    bool operator!= (const DisplayState& o) const { return ! (*this == o); }
};

struct PianoRoll
{
    static constexpr int rest = -1;

    int columns = 1;                                 // one per step, at least 1
    std::array<int, Pattern::maxSteps> notes {};     // MIDI note of each sounding step, else `rest`
    int lowNote = 0;                                 // lowest row: two below the lowest note
    int highNote = 0;                                // highest row: two above the highest note

    int rows() const { return highNote - lowNote + 1; }
};

// The progression's bar whose chord is shown: the playing one, the first
// while stopped.
int shownChord (const DisplayState& state);

// The notes under the shown chord and the rows they need. Without a sounding
// step the rows span the root's octave.
PianoRoll pianoRoll (const DisplayState& state);

// Width of a step's block: a slide reaches a fifth of a step into the next
// one, any other note its sounding length less 3 pixels, never below 4.
float blockWidth (const Step& step, float gate, float stepWidth);

// "A MINOR   ·   I VI III VII   ·   SEED 1".
juce::String captionText (int rootNote, int scale, int progression, int seed);

// "i  VI  III  VII", the playing chord bracketed: "i  [VI]  III  VII".
juce::String chordRowText (int progression, bool playing, int chord);

// "C4" for note 60, "A2" for 45; empty outside 0 … 127.
const juce::String& noteLabel (int note);

} // namespace pulse
