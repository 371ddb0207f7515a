#pragma once

// The scales and four-bar chord progressions of the sequencer, the chord
// numerals, and how a scale degree under a chord becomes a MIDI note. The
// scheduler, the display and the clip export all map degrees the same way.

#include <vector>

namespace pulse
{

struct Scale
{
    const char* name;
    std::vector<int> intervals; // semitones above the root, one per degree
};

struct Progression
{
    const char* name;
    int degrees[4]; // scale degree 0 … 6 of the chord root of each bar
};

// Both tables are built on first use and never change afterwards. The
// processor's parameter layout names their entries, so they exist before any
// audio runs.
const std::vector<Scale>& scales();
const std::vector<Progression>& progressions();

// The scale or progression at `index`, the nearest entry when the index lies
// outside the table.
const Scale& scaleAt (int index);
const Progression& progressionAt (int index);

// "i", "ii", "III", "iv", "v", "VI", "VII" for the degrees 0 … 6 (taken mod 7).
const char* chordName (int degree);

// The MIDI note (0 … 127) that `degree` plays under the chord whose root is
// scale degree `chordDegree`, in a scale with the given intervals over
// `rootNote`. The melody follows the chord by at most half a scale up or down.
int noteFor (int degree, int chordDegree, const std::vector<int>& intervals, int rootNote);

} // namespace pulse
