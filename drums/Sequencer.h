#pragma once

// The 16-step pattern sequencer: which steps of the pattern fall into one
// audio block, at which sample and how loud. It keeps no clock: every block
// derives its steps from the host's position in quarter notes.

#include "drums/DrumEngine.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace drums
{

constexpr int numSteps = 16;

// Step cells, voice-major: 0 off, 1 on, 2 accent.
using Pattern = std::atomic<std::uint8_t>[numVoices][numSteps];

class Sequencer
{
public:
    // One hit to start in the current block: a note of the pattern here, and
    // in the processor's list also a MIDI note or an audition.
    struct Event
    {
        int offset;     // sample in the block
        int voice;      // 0..7
        float velocity; // 0..1
    };

    // More sixteenths than this in one block only happen at absurd tempos;
    // the rest of such a block is dropped. Eight voices a step fill 512 of
    // the triggers the processor keeps room for.
    static constexpr int maxStepsPerBlock = 64;

    // Appends to `events` the cells of every sixteenth (step s at 0.25 s
    // quarter notes, odd steps delayed by the swing) that falls into
    // [ppq, ppq + numSamples * quartersPerSample). `currentStep` becomes the
    // pattern column (0..15) of the last step placed and is left alone when
    // none is. `ppq` must be finite and within +-2^50.
    static void placeSteps (const Pattern& pattern,
                            double ppq,
                            double quartersPerSample,
                            int numSamples,
                            float swing,
                            float accent,
                            std::vector<Event>& events,
                            int& currentStep);
};

// The voice a MIDI note plays (General MIDI percussion keys), or -1.
int voiceForNote (int note) noexcept;

} // namespace drums
