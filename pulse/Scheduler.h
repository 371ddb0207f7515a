#pragma once

// Plays a pattern as MIDI notes against the host's musical position: steps on
// the quarter-note timeline with swing, transposed by the chord of a four-bar
// progression, with gate, ties, slides and per-cycle mutation. Every note
// that starts gets its note-off, also when the transport stops or jumps.

#include "pulse/Pattern.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace pulse
{

// One outgoing note event of a block.
struct MidiEvent
{
    int sampleOffset = 0; // 0 … block length − 1
    int note = 0;         // 0 … 127
    int velocity = 0;     // 1 … 127 for a note-on, 0 for a note-off
    bool noteOn = false;

    bool operator== (const MidiEvent& o) const
    {
        return sampleOffset == o.sampleOffset && note == o.note && velocity == o.velocity && noteOn == o.noteOn;
    }
};

// The playback inputs.
struct PlaySettings
{
    int rootNote = 45;      // MIDI note of scale degree 0
    int scale = 0;          // index into scales()
    int progression = 0;    // index into progressions()
    int range = 2;          // in octaves
    double stepPpq = 0.25;  // step length in quarter notes
    float gate = 0.5f;      // sounding part of a step
    float swing = 0.0f;     // odd steps late by up to a third of a step
    int velocity = 100;     // base MIDI velocity
    float mutate = 0.0f;    // mutation amount per cycle
    double barPpq = 4.0;    // bar length in quarter notes
};

// How a step sounds, shared by everything that renders a pattern in time:
// the musical time of step `index` (odd steps swung late by up to a third of
// a step), the note's length in steps (a slide overlaps the next note by a
// fifth of a step) and its MIDI velocity.
double stepTime (std::int64_t index, double stepPpq, float swing);
double lengthInSteps (const Step& step, float gate);
int velocityOf (const Step& step, int baseVelocity);

class Scheduler
{
public:
    // A sounding note awaiting its note-off.
    struct Pending
    {
        double offPpq = 0.0;
        int note = 0;
        int onOffset = -1; // sample offset of its note-on when it started in the current block, else -1
    };

    static constexpr std::int64_t noCycle = std::numeric_limits<std::int64_t>::min();

    // More steps than this in one block only happen at absurd tempos; the
    // rest of such a block is skipped rather than stalling the audio thread.
    static constexpr int maxStepsPerBlock = 1024;

    // What one block can emit at most: a note-on and a note-off per step plus
    // the notes that were already sounding (at most one per note number).
    static constexpr int maxEventsPerBlock = 2 * maxStepsPerBlock + 2 * 128;

    Pattern base;                        // as generated
    Pattern live;                        // base plus the mutations since
    std::vector<Pending> pending;        // sounding notes, in the order they started
    bool wasPlaying = false;
    double lastEndPpq = 0.0;
    std::int64_t lastCycle = noCycle;    // last pattern cycle whose first step was reached
    int currentStep = -1;                // last step reached, −1 when stopped
    int chordIndex = 0;                  // bar of the progression of the last step reached

    // Sizes the pending list and `out` so that no block allocates.
    void reserve (std::vector<MidiEvent>& out);

    // Appends the block's note events to `out`, ordered by offset with
    // note-offs first at equal offsets. `ppq` is the position of the block's
    // first sample in quarter notes.
    void process (bool playing, double ppq, double ppqPerSample, int numSamples,
                  const PlaySettings& settings, std::vector<MidiEvent>& out);

    // Note-offs for every sounding note; the next cycle start does not mutate.
    void flushAll (int sampleOffset, std::vector<MidiEvent>& out);

    // Returns to stopped, ending every sounding note at offset 0.
    void stop (std::vector<MidiEvent>& out);

private:
    void mutate (std::int64_t cycle, const PlaySettings& settings);
};

} // namespace pulse
