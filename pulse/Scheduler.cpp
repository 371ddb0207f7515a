#include "pulse/Scheduler.h"

#include "pulse/Harmony.h"
#include "pulse/Rng.h"

#include "pedal/InPlaceSort.h"

#include <algorithm>
#include <cmath>

namespace pulse
{
namespace
{
// Step and bar indices stay well inside the range where a double counts
// whole numbers exactly and an int64 holds them.
constexpr double maxIndex = 9.0e15;

// The sample of a musical time inside the block, clamped into it. Safe for
// any input: a time before the block or a block without musical length
// (tempo 0) gives 0.
int offsetAt (double time, double ppq, double ppqPerSample, int numSamples)
{
    const double x = (time - ppq) / ppqPerSample;

    if (! (x > 0.0))
        return 0;

    if (x >= (double) (numSamples - 1))
        return numSamples - 1;

    return (int) std::llround (x);
}

// Bar number of a musical time, wrapped onto the four bars of a progression
// (a negative bar count wraps to 3, 2, …).
int barOf (double time, double barPpq)
{
    const double bar = std::floor (time / barPpq);

    if (! (std::abs (bar) < maxIndex))
        return 0;

    return (int) ((std::int64_t) bar & 3);
}

bool comesBefore (const MidiEvent& a, const MidiEvent& b)
{
    return a.sampleOffset < b.sampleOffset
        || (a.sampleOffset == b.sampleOffset && ! a.noteOn && b.noteOn);
}

// Stable and in place: the lists are short and nearly sorted already.
void sortEvents (std::vector<MidiEvent>& events)
{
    pedal::insertionSort (events.begin(), events.end(), comesBefore);
}

void removeNoteOn (std::vector<MidiEvent>& events, int note, int sampleOffset)
{
    for (auto i = events.size(); i-- > 0;)
    {
        const auto& e = events[i];

        if (e.noteOn && e.note == note && e.sampleOffset == sampleOffset)
        {
            events.erase (events.begin() + (std::ptrdiff_t) i);
            return;
        }
    }
}
} // namespace

double stepTime (std::int64_t index, double stepPpq, float swing)
{
    double t = (double) index * stepPpq;

    if (index % 2 != 0)
        t += (double) swing * stepPpq * 0.33;

    return t;
}

double lengthInSteps (const Step& step, float gate)
{
    if (step.slide)
        return step.length + 0.2;

    return (double) std::max (gate + (float) (step.length - 1), 0.05f);
}

int velocityOf (const Step& step, int baseVelocity)
{
    return std::clamp ((int) std::lroundf ((float) baseVelocity * step.velocity), 1, 127);
}

void Scheduler::reserve (std::vector<MidiEvent>& out)
{
    pending.reserve (128);
    out.reserve ((size_t) maxEventsPerBlock);
}

void Scheduler::flushAll (int sampleOffset, std::vector<MidiEvent>& out)
{
    for (auto& p : pending)
        out.push_back ({ sampleOffset, p.note, 0, false });

    pending.clear();
    lastCycle = noCycle;
}

void Scheduler::stop (std::vector<MidiEvent>& out)
{
    if (wasPlaying)
        flushAll (0, out);

    wasPlaying = false;
    currentStep = -1;
}

void Scheduler::process (bool playing, double ppq, double ppqPerSample, int numSamples,
                         const PlaySettings& settings, std::vector<MidiEvent>& out)
{
    if (! playing || numSamples <= 0 || ! std::isfinite (ppq) || ! std::isfinite (ppqPerSample))
    {
        stop (out);
        return;
    }

    const double endPpq = ppq + numSamples * ppqPerSample;
    const bool continues = wasPlaying && ! (std::abs (ppq - lastEndPpq) > 4.0 * ppqPerSample);

    // The transport looped or was moved: end what sounds and forget the cycle.
    if (wasPlaying && ! continues)
        flushAll (0, out);

    // Blocks that follow each other share their boundary exactly, so a step
    // on it plays once however the host rounds its position.
    const double from = continues ? lastEndPpq : ppq;

    wasPlaying = true;
    lastEndPpq = endPpq;

    for (auto& p : pending)
        p.onOffset = -1;

    const double step = settings.stepPpq;
    const int n = std::clamp (live.length, 1, Pattern::maxSteps);

    // One step early, so that a swung step of the slot before is not missed.
    const double firstIndex = std::floor (from / step) - 1.0;
    const double lastIndex = std::floor (endPpq / step);

    if (step > 0.0 && std::abs (firstIndex) < maxIndex && std::abs (lastIndex) < maxIndex)
    {
        const auto first = (std::int64_t) firstIndex;
        const auto last = std::min ((std::int64_t) lastIndex, first + maxStepsPerBlock - 1);
        const auto& intervals = scaleAt (settings.scale).intervals;
        const auto& chords = progressionAt (settings.progression).degrees;

        for (auto k = first; k <= last; ++k)
        {
            const double t = stepTime (k, step, settings.swing);

            if (! (from <= t && t < endPpq))
                continue;

            const int index = (int) (((k % n) + n) % n);
            const std::int64_t cycle = (k - index) / n;

            if (index == 0 && cycle != lastCycle)
            {
                if (lastCycle != noCycle && settings.mutate > 0.0f && live.length > 0)
                    mutate (cycle, settings);

                if (settings.mutate <= 0.0f)
                    live = base;

                lastCycle = cycle;
            }

            currentStep = index;
            chordIndex = barOf ((double) k * step, settings.barPpq);

            const auto& s = live.steps[(size_t) index];

            if (! s.on)
                continue;

            const int note = noteFor (s.degree, chords[chordIndex], intervals, settings.rootNote);
            const int velocity = velocityOf (s, settings.velocity);
            const double length = lengthInSteps (s, settings.gate);
            const int offset = offsetAt (t, ppq, ppqPerSample, numSamples);

            // A repeated note ends the earlier one where it starts again (or
            // where it ended already, when that came first).
            for (size_t i = 0; i < pending.size();)
            {
                const auto p = pending[i];

                if (p.note != note)
                {
                    ++i;
                    continue;
                }

                pending.erase (pending.begin() + (std::ptrdiff_t) i);

                if (p.onOffset >= offset)
                {
                    // Both notes start on the same sample (only at absurd
                    // tempos): the earlier one is not sent at all.
                    removeNoteOn (out, p.note, p.onOffset);
                    continue;
                }

                const int end = p.offPpq > t ? offset : offsetAt (p.offPpq, ppq, ppqPerSample, numSamples);
                out.push_back ({ std::max (end, p.onOffset + 1), p.note, 0, false });
            }

            out.push_back ({ offset, note, velocity, true });
            pending.push_back ({ t + length * step, note, offset });
        }
    }

    // Notes that end inside this block, also those that started in it. A
    // note lasts at least one sample; one that cannot end here ends at the
    // start of the next block.
    size_t kept = 0;

    for (size_t i = 0; i < pending.size(); ++i)
    {
        const auto p = pending[i];

        if (p.offPpq < endPpq)
        {
            const int end = std::max (offsetAt (p.offPpq, ppq, ppqPerSample, numSamples), p.onOffset + 1);

            if (end < numSamples)
            {
                out.push_back ({ end, p.note, 0, false });
                continue;
            }
        }

        pending[kept++] = p;
    }

    pending.resize (kept);

    sortEvents (out);
}

void Scheduler::mutate (std::int64_t cycle, const PlaySettings& settings)
{
    Rng rng ((std::uint64_t) cycle * 7919u + 16u);

    const float chance = settings.mutate * 0.2f;
    const int scaleSize = (int) scaleAt (settings.scale).intervals.size();
    const int top = std::max (scaleSize, settings.range * scaleSize) + scaleSize;
    const int length = std::min (live.length, Pattern::maxSteps);

    for (int i = 0; i < length; ++i)
    {
        const float d1 = rng.next();
        const float d2 = rng.next();

        if (! (d1 < chance))
            continue;

        auto& s = live.steps[(size_t) i];

        if (s.on && d2 < 0.7f)
        {
            s.degree = std::clamp (s.degree + (d2 < 0.35f ? -1 : 1), 0, top);
        }
        else if (i > 0)
        {
            s.on = ! s.on;
            s.length = 1;
            s.slide = false;

            if (s.on)
                s.velocity = 0.7f;
        }
    }
}

} // namespace pulse
