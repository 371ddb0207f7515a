/*
 * Turns the pattern into timed hits for one audio block, and maps General MIDI percussion keys to
 * voices. placeSteps works only from the block's start position, tempo and length, so consecutive
 * blocks agree by each taking the half-open span [ppq, end).
 */
#include "drums/Sequencer.h"

#include <algorithm>
#include <cmath>

namespace drums
{

void Sequencer::placeSteps (const Pattern& pattern,
                            double ppq,
                            double qps,
                            int numSamples,
                            float swing,
                            float accent,
                            std::vector<Event>& events,
                            int& currentStep)
{
    if (numSamples <= 0)
        return;

    const double end = ppq + numSamples * qps;

    // One sixteenth early as well: a swung odd step of the previous
    // sixteenth may still fall into this block.
    const double first = std::floor (4.0 * ppq) - 1.0;
    // The last candidate step may start exactly at end; the range check below drops it, since end
    // is exclusive.
    double last = std::floor (4.0 * end);

    if (! (last >= first)) // a tempo of 0 or below, or no end at all
        return;

    // At most maxStepsPerBlock steps are tried, counted from first, so later sixteenths of a very
    // long block are dropped.
    last = std::min (last, first + (maxStepsPerBlock - 1));

    // Swing 1 delays odd steps by 0.0825 quarters, about a third of a sixteenth: step 5 then lands
    // at 1.3325 instead of 1.25.
    const double swingDelay = (double) swing * 0.25 * 0.33;
    // Accent 1 gives plain hits 0.55 and accented ones 1.0; accent 0 gives both 1.0.
    const float plain = 1.0f - 0.45f * accent;

    for (auto s = (std::int64_t) first; s <= (std::int64_t) last; ++s)
    {
        const bool odd = (s & 1) != 0; // -1 is odd too
        const double p = 0.25 * (double) s + (odd ? swingDelay : 0.0);

        if (p < ppq || p >= end)
            continue;

        const int column = (int) (s & (numSteps - 1)); // -1 is column 15
        // Rounds to the nearest sample; the clamp keeps a step that would round up to numSamples
        // inside the block.
        const auto offset = (int) std::clamp (std::llround ((p - ppq) / qps), 0LL, (long long) numSamples - 1);
        currentStep = column;

        for (int v = 0; v < numVoices; ++v)
        {
            const auto cell = pattern[v][column].load (std::memory_order_relaxed);

            if (cell != 0)
                events.push_back ({ offset, v, cell == 2 ? 1.0f : plain });
        }
    }
}

int voiceForNote (int note) noexcept
{
    switch (note)
    {
        case 35: case 36:                                   return kick;
        case 37:                                            return rim;
        case 38: case 40:                                   return snare;
        case 39:                                            return clap;
        case 41: case 43: case 45: case 47: case 48: case 50: return tom;
        case 42: case 44:                                   return closedHat;
        case 46:                                            return openHat;
        case 69: case 70: case 82:                          return shaker;
        default:                                            return -1;
    }
}

} // namespace drums
