/*
 * Tests pulse::Scheduler by feeding it host-style blocks at 48 kHz through a Runner. The Runner
 * turns each block's MidiEvents into Timed records at absolute samples. On the way it checks that
 * every offset lies inside the block, that events are in order, and that velocities stay in
 * 1..127, while a NoteLedger tracks which notes are sounding. Helpers build step patterns and
 * schedulers whose base and live patterns start out equal. The tests pin down step timing, swing,
 * gate, ties, slides, chord bars, jumps, stops and tempo extremes, that block size does not change
 * the result, and that mutation is deterministic, and a randomized run checks that no note is left
 * stuck.
 */
#include "pulse/Generator.h"
#include "pulse/Harmony.h"
#include "pulse/Scheduler.h"
#include "pulse/tests/NoteLedger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace
{
using pulse::MidiEvent;
using pulse::Pattern;
using pulse::PlaySettings;
using pulse::Scheduler;
using pulse::Step;

constexpr double rate = 48000.0;
// One sixteenth-note step of 0.25 quarter note, the step size most tests here assume, thus lasts
// 6000 samples.
constexpr double ppqPerSample120 = 120.0 / 60.0 / rate; // 24000 samples a quarter note

// One event at an absolute sample of the run; equality and printing let gtest compare whole event
// lists and show mismatches.
struct Timed
{
    long long sample;
    int note;
    int velocity;
    bool on;

    bool operator== (const Timed& o) const
    {
        return sample == o.sample && note == o.note && velocity == o.velocity && on == o.on;
    }
};

std::ostream& operator<< (std::ostream& os, const Timed& e)
{
    return os << (e.on ? "on " : "off ") << e.note << " v" << e.velocity << " @" << e.sample;
}

Timed on (long long sample, int note, int velocity) { return { sample, note, velocity, true }; }
// Expected note-offs carry velocity 0, so matching a recorded off also requires the scheduler to
// send it with velocity 0.
Timed off (long long sample, int note) { return { sample, note, 0, false }; }

// The length is the number of given steps; any slots of `steps` past them keep what a default
// Pattern holds.
Pattern patternOf (std::vector<Step> steps)
{
    Pattern p;
    p.length = (int) steps.size();

    for (size_t i = 0; i < steps.size(); ++i)
        p.steps[i] = steps[i];

    return p;
}

// Velocity 1.0 comes out as MIDI 100 in the tests below; at root 45 in the first scale, degree 0
// plays 45 and degree 2 plays 48.
Step note (int degree, int length = 1, bool slide = false, float velocity = 1.0f)
{
    Step s;
    s.on = true;
    s.degree = degree;
    s.length = length;
    s.slide = slide;
    s.velocity = velocity;
    return s;
}

// Base and live start equal, so the first cycle plays the given pattern unchanged and later cycles
// without mutation go back to it.
Scheduler schedulerWith (const Pattern& p)
{
    Scheduler s;
    s.base = s.live = p;
    return s;
}

// Plays a stretch of the timeline in blocks, starting at `startPpq` and
// sample `startSample` of the run, and returns the events at absolute samples.
struct Runner
{
    Scheduler& scheduler;
    PlaySettings settings;
    double ppqPerSample = ppqPerSample120;
    long long clock = 0;                // absolute sample of the next block
    std::vector<MidiEvent> out;
    std::vector<Timed> events;
    pulse::test::NoteLedger ledger;

    Runner (Scheduler& s, PlaySettings p = {}) : scheduler (s), settings (p) { scheduler.reserve (out); }

    // Runs one process call at `ppq` for `numSamples` samples, validates each event, records it at
    // clock + offset and passes it to the ledger.
    void block (bool playing, double ppq, int numSamples)
    {
        out.clear();
        scheduler.process (playing, ppq, ppqPerSample, numSamples, settings, out);

        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto& e = out[i];
            ASSERT_GE (e.sampleOffset, 0);
            // The max keeps the bound at 0 for an empty block instead of -1.
            ASSERT_LE (e.sampleOffset, std::max (0, numSamples - 1));

            if (i > 0)
            {
                const auto& p = out[i - 1];
                // At a shared offset a note-on may not come before a note-off, so a pitch that
                // ends and restarts on one sample is sent off first, then on.
                ASSERT_TRUE (p.sampleOffset < e.sampleOffset || (p.sampleOffset == e.sampleOffset && (! p.noteOn || e.noteOn)))
                    << "events out of order";
            }

            const long long at = clock + e.sampleOffset;
            events.push_back ({ at, e.note, e.velocity, e.noteOn });

            if (e.noteOn)
            {
                EXPECT_GE (e.velocity, 1);
                EXPECT_LE (e.velocity, 127);
                ledger.noteOn (e.note, at);
            }
            else
            {
                ledger.noteOff (e.note, at);
            }
        }

        // The clock advances for stopped and empty blocks too, so recorded samples follow host
        // time.
        clock += numSamples;
    }

    // Plays `total` samples from `startPpq` in blocks whose sizes `sizes` gives.
    void play (double startPpq, long long total, const std::function<int (int)>& sizes)
    {
        long long done = 0;

        for (int b = 0; done < total; ++b)
        {
            const int n = (int) std::min<long long> (sizes (b), total - done);
            block (true, startPpq + (double) done * ppqPerSample, n);
            done += n;
        }
    }

    void play (double startPpq, long long total, int blockSize)
    {
        play (startPpq, total, [blockSize] (int) { return blockSize; });
    }
};

// The note a degree gives in the first scale table over root 45; the chord and mutation tests
// compare against it.
int minorNote (int degree)
{
    return pulse::noteFor (degree, 0, pulse::scales()[0].intervals, 45);
}

TEST (Scheduler, AStepInsideABlockLandsOnItsSample)
{
    auto s = schedulerWith (pulse::generate ({}));
    Runner r (s);
    r.block (true, 0.9, 9600); // step 4 (ppq 1.0) lies 0.1 quarter note in

    // The block spans 0.4 quarter note: step 4 and its end, then step 5 (a rest).
    EXPECT_EQ (r.events, (std::vector<Timed> { on (2400, minorNote (7), 86), off (5400, minorNote (7)) }));
    // The block spans ppq 0.9 to 1.3, so it ends inside step 5 (1.0 + 0.25 to 1.5).
    EXPECT_EQ (s.currentStep, 5);
}

TEST (Scheduler, StartingAtZeroPlaysStepZeroAtOnce)
{
    auto s = schedulerWith (pulse::generate ({}));
    Runner r (s);
    r.block (true, 0.0, 32);

    ASSERT_EQ (r.events.size(), 1u);
    EXPECT_EQ (r.events[0], on (0, 64, 86));
    EXPECT_EQ (s.currentStep, 0);
    // Step 0 sounds at offset 0, and its note-off is not due within 32 samples, so it waits in
    // `pending`.
    EXPECT_EQ (s.pending.size(), 1u);
}

TEST (Scheduler, SwingDelaysOddSteps)
{
    for (float swing : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE ("swing " + std::to_string (swing));
        auto s = schedulerWith (patternOf ({ note (0), note (1), note (2), note (3) }));
        PlaySettings settings;
        settings.swing = swing;
        settings.gate = 0.2f;
        Runner r (s, settings);
        r.play (0.0, 24000, 512);

        std::vector<long long> onsets;
        for (auto& e : r.events)
            if (e.on)
                onsets.push_back (e.sample);

        // Odd steps late by swing × 0.0825 quarter note (1980 samples at swing 1).
        const long long late = std::llround (swing * 1980.0);
        // At swing 0.5 the delay is llround (990) = 990, so onsets are 0, 6990, 12000, 18990; gate
        // 0.2 keeps each note well short of the next step.
        EXPECT_EQ (onsets, (std::vector<long long> { 0, 6000 + late, 12000, 18000 + late }));
    }
}

TEST (Scheduler, GateAndLengthShapeTheNote)
{
    struct Case
    {
        float gate;
        Step step;
        long long offAt;
    };

    // Tied steps hold whole steps and the gate shortens only the last one: length 2 at gate 0.5
    // ends at 6000 + 3000 = 9000, and length 3 at gate 0.25 ends at 12000 + 1500 = 13500. A slide
    // ignores the gate and ends 0.2 step into the next step: 6000 + 1200 = 7200.
    for (const auto& c : { Case { 0.5f, note (0), 3000 }, Case { 0.05f, note (0), 300 },
                           Case { 1.0f, note (0), 6000 }, Case { 0.5f, note (0, 2), 9000 },
                           Case { 0.25f, note (0, 3), 13500 }, Case { 0.5f, note (0, 1, true), 7200 } })
    {
        SCOPED_TRACE ("gate " + std::to_string (c.gate) + " length " + std::to_string (c.step.length));
        Step rest;
        auto s = schedulerWith (patternOf ({ c.step, rest, rest, rest }));
        PlaySettings settings;
        settings.gate = c.gate;
        Runner r (s, settings);
        r.play (0.0, 20000, 128);

        // The three rests after the note add no events within 20000 samples.
        ASSERT_EQ (r.events.size(), 2u);
        EXPECT_EQ (r.events[0], on (0, 45, 100));
        EXPECT_EQ (r.events[1], off (c.offAt, 45));
    }
}

TEST (Scheduler, FullGateRepeatedNoteEndsWhereTheNextStarts)
{
    // The block sizes put step boundaries inside blocks (32) or exactly on a block's first sample
    // (6000, 24000); either way the off at each boundary precedes the retrigger and is sent once.
    // The last note ends at 24000, past the played range, so it has no off.
    for (int blockSize : { 32, 6000, 24000 })
    {
        SCOPED_TRACE ("block " + std::to_string (blockSize));
        auto s = schedulerWith (patternOf ({ note (0), note (0), note (0), note (0) }));
        PlaySettings settings;
        settings.gate = 1.0f;
        Runner r (s, settings);
        r.play (0.0, 24000, blockSize);

        const std::vector<Timed> expected { on (0, 45, 100), off (6000, 45), on (6000, 45, 100),
                                            off (12000, 45), on (12000, 45, 100), off (18000, 45),
                                            on (18000, 45, 100) };
        EXPECT_EQ (r.events, expected);
    }
}

TEST (Scheduler, SlidesOverlapTheNextNote)
{
    // Into another pitch: the first note ends 0.2 step after the second starts.
    {
        Step rest;
        auto s = schedulerWith (patternOf ({ note (0, 1, true), note (2), rest, rest }));
        Runner r (s);
        r.play (0.0, 24000, 256);
        // Degree 2 is 48; the first note ends at 6000 + 0.2 × 6000 = 7200, and the second ends at
        // 9000 under the default gate of 0.5.
        const std::vector<Timed> expected { on (0, 45, 100), on (6000, 48, 100), off (7200, 45), off (9000, 48) };
        EXPECT_EQ (r.events, expected);
    }

    // Into the same pitch: the first note ends where the second starts, once.
    for (int blockSize : { 256, 24000 })
    {
        Step rest;
        auto s = schedulerWith (patternOf ({ note (0, 1, true), note (0), rest, rest }));
        Runner r (s);
        r.play (0.0, 24000, blockSize);
        // With the same pitch the two notes do not overlap: the slide's off lands exactly at the
        // retrigger, and only once, whatever the block size.
        const std::vector<Timed> expected { on (0, 45, 100), off (6000, 45), on (6000, 45, 100), off (9000, 45) };
        EXPECT_EQ (r.events, expected);
    }
}

TEST (Scheduler, ChordsFollowTheBarsOfTheProgression)
{
    auto s = schedulerWith (patternOf ({ note (7) }));
    PlaySettings settings;
    settings.progression = 1; // i VI III VII: shifts 0, −2, +2, −1
    // One step per quarter note, so each four-quarter bar holds four notes of one chord.
    settings.stepPpq = 1.0;
    Runner r (s, settings);
    r.play (0.0, 24000LL * 20, 4096);

    std::vector<int> notes;
    for (auto& e : r.events)
        if (e.on)
            notes.push_back (e.note);

    // Twenty quarters at one step each give twenty note-ons.
    ASSERT_EQ (notes.size(), 20u);
    const int bars[] = { minorNote (7), minorNote (5), minorNote (9), minorNote (6) };

    // Quarter i falls in bar i / 4, and the four chords repeat, so quarters 16 to 19 return to the
    // first chord.
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ (notes[i], bars[(i / 4) % 4]) << "quarter " << i;

    // A bar of three quarters changes chord every three steps.
    auto s3 = schedulerWith (patternOf ({ note (7) }));
    // Each quarter yields an on and an off, 12 events over six quarters; events[4] is quarter 2's
    // on, still in bar 0, and events[6] is quarter 3's on, the first of bar 1.
    settings.barPpq = 3.0;
    Runner r3 (s3, settings);
    r3.play (0.0, 24000LL * 6, 4096);
    ASSERT_EQ (r3.events.size(), 12u);
    EXPECT_EQ (r3.events[4].note, minorNote (7));
    EXPECT_EQ (r3.events[6].note, minorNote (5));
}

TEST (Scheduler, JumpEndsEverythingSoundingAtOnce)
{
    struct Case
    {
        const char* name;
        double to;
    };

    // Forward, a full loop back and a tiny step back all differ from the expected position of 0.1
    // quarter note, so each counts as a jump.
    for (const auto& c : { Case { "forward", 8.0 }, Case { "loop back", 0.0 }, Case { "a little back", 0.01 } })
    {
        SCOPED_TRACE (c.name);
        Step rest;
        auto s = schedulerWith (patternOf ({ note (0, 3), rest, rest, rest }));
        Runner r (s);
        r.play (0.0, 2400, 480); // 0 … 0.1 quarter note: the note sounds
        ASSERT_EQ (r.ledger.soundingCount(), 1);

        r.block (true, c.to, 480);
        ASSERT_GE (r.events.size(), 2u);
        // The sounding note is ended at the first sample of the jumped block, 2400, before
        // anything else in that block.
        EXPECT_EQ (r.events[1], off (2400, 45));
        EXPECT_TRUE (r.ledger.faults.empty());
    }

    // Within four samples' worth is no jump.
    Step rest;
    auto s = schedulerWith (patternOf ({ note (0, 3), rest, rest, rest }));
    Runner r (s);
    r.block (true, 0.0, 480);
    // The second block starts three samples' worth of ppq past where the first ended; the note
    // keeps sounding, so only its note-on is recorded.
    r.block (true, 480 * ppqPerSample120 + 3 * ppqPerSample120, 480);
    EXPECT_EQ (r.events.size(), 1u);
}

TEST (Scheduler, StoppingEndsEverythingOnce)
{
    auto s = schedulerWith (pulse::generate ({}));
    Runner r (s);
    r.play (0.0, 3000, 500);
    ASSERT_EQ (r.ledger.soundingCount(), 1);

    // The stopped block begins at clock 3000, where the sounding note-off lands.
    r.block (false, 0.0, 512);
    EXPECT_EQ (r.events.back(), off (3000, 64));
    EXPECT_EQ (s.currentStep, -1);
    EXPECT_TRUE (s.pending.empty());

    // Further stopped or empty blocks must add no second note-off.
    const auto count = r.events.size();
    r.block (false, 0.0, 512);
    r.block (true, 0.5, 0); // an empty block counts as stopped
    EXPECT_EQ (r.events.size(), count);
    EXPECT_EQ (r.ledger.soundingCount(), 0);
}

TEST (Scheduler, NoTempoMeansNoSteps)
{
    auto s = schedulerWith (pulse::generate ({}));
    Runner r (s);
    // With zero tempo even ppq 0, where step 0 would otherwise start at once, plays nothing.
    r.ppqPerSample = 0.0;

    for (int i = 0; i < 10; ++i)
        r.block (true, 0.0, 512);

    EXPECT_TRUE (r.events.empty());
}

TEST (Scheduler, AbsurdPositionsAndTemposStayBounded)
{
    // Every tempo, including infinity and NaN, is paired with every position, including negative,
    // huge, infinite and NaN ones, for two playing blocks and a stop.
    const double tempos[] = { 1.0e3, 1.0e6, 1.0e12, 1.0e300, std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(), std::nan ("") };
    const double positions[] = { 0.0, -3.0, 1.0e15, 1.0e17, -1.0e300, std::nan (""),
                                 std::numeric_limits<double>::infinity() };

    for (double bpm : tempos)
    {
        for (double ppq : positions)
        {
            auto s = schedulerWith (pulse::generate ({}));
            PlaySettings settings;
            settings.mutate = 1.0f;
            settings.stepPpq = 0.125;
            Runner r (s, settings);
            r.ppqPerSample = bpm / 60.0 / rate;
            r.block (true, ppq, 4096);
            r.block (true, ppq + 1.0, 4096);
            r.block (false, 0.0, 64);

            // Each of the two playing blocks may emit at most maxEventsPerBlock events.
            EXPECT_LE (r.events.size(), (size_t) 2 * Scheduler::maxEventsPerBlock);
            EXPECT_TRUE (r.ledger.faults.empty()) << bpm << " bpm at " << ppq << ": " << r.ledger.faults.front();
            // After the stop block nothing may be left sounding, whatever the earlier blocks did.
            EXPECT_EQ (r.ledger.soundingCount(), 0);
        }
    }
}

// Events per note, in order: what a receiver hears of each pitch.
std::map<int, std::vector<Timed>> byNote (const std::vector<Timed>& events)
{
    // The map keeps pitches sorted, so expected and got can be compared key by key.
    std::map<int, std::vector<Timed>> notes;

    for (auto& e : events)
        notes[e.note].push_back (e);

    return notes;
}

TEST (Scheduler, BlockSizeDoesNotChangeTheMelody)
{
    struct Case
    {
        const char* name;
        int seed;
        float swing, gate, mutate, ties, slide;
        double stepPpq;
    };

    const Case cases[] = {
        { "defaults", 1, 0.0f, 0.5f, 0.0f, 0.25f, 0.1f, 0.25 },
        { "swung, tied, sliding", 42, 0.7f, 0.3f, 0.0f, 0.9f, 0.6f, 0.25 },
        { "triplets mutating", 7, 0.4f, 0.8f, 0.6f, 0.5f, 0.4f, 1.0 / 6.0 },
        { "thirty-seconds, full gate", 311, 1.0f, 1.0f, 1.0f, 0.3f, 0.3f, 0.125 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        pulse::GenParams g;
        g.seed = c.seed;
        g.ties = c.ties;
        g.slide = c.slide;
        PlaySettings settings;
        settings.swing = c.swing;
        settings.gate = c.gate;
        settings.mutate = c.mutate;
        settings.stepPpq = c.stepPpq;
        settings.progression = 3;

        // Forty quarter notes, started 0.75 quarter note before zero, so playback begins at a
        // negative position.
        const long long total = 24000LL * 40;
        auto reference = schedulerWith (pulse::generate (g));
        Runner whole (reference, settings);
        // The reference plays one-second blocks; the other runs must match it per pitch.
        whole.play (-0.75, total, 48000);
        const auto expected = byNote (whole.events);

        std::mt19937 random (5);
        // Fixed sizes of 32 and 441, plus random sizes of 1 to 3000 from a fixed seed, so failures
        // repeat.
        const std::function<int (int)> sizes[] = { [] (int) { return 32; }, [] (int) { return 441; },
                                                   [&random] (int) { return 1 + (int) (random() % 3000); } };

        for (auto& size : sizes)
        {
            auto s = schedulerWith (pulse::generate (g));
            Runner r (s, settings);
            r.play (-0.75, total, size);
            EXPECT_TRUE (r.ledger.faults.empty());

            // Only the clamp of a time onto a block's last sample may move it by one.
            const auto got = byNote (r.events);
            ASSERT_EQ (got.size(), expected.size());

            for (auto& [pitch, list] : expected)
            {
                const auto& other = got.at (pitch);
                ASSERT_EQ (other.size(), list.size()) << "note " << pitch;

                for (size_t i = 0; i < list.size(); ++i)
                {
                    EXPECT_EQ (other[i].on, list[i].on);
                    EXPECT_EQ (other[i].velocity, list[i].velocity);
                    // A tolerance of one sample allows for the clamp onto a block's last sample.
                    EXPECT_NEAR ((double) other[i].sample, (double) list[i].sample, 1.0) << list[i];
                }
            }
        }
    }
}

TEST (Scheduler, AStepOnABlockBoundaryPlaysOnce)
{
    // Hosts give each block's position from its first sample; the end of one
    // block, computed from its length, may round past the next one's start.
    for (double bpm : { 90.0, 120.0, 128.0, 140.0, 174.0 })
    {
        for (int blockSize : { 256, 441, 512, 1024 })
        {
            auto s = schedulerWith (patternOf ({ note (0), note (1), note (2), note (3) }));
            Runner r (s);
            r.ppqPerSample = bpm / 60.0 / rate;
            const long long total = 48000LL * 30;

            for (long long at = 0; at < total; at += blockSize)
            {
                // Each block's position comes from its absolute sample, as a host computes it, not
                // from a running sum.
                r.block (true, (double) at * bpm / 60.0 / rate, blockSize);
                ASSERT_TRUE (r.ledger.faults.empty());
            }

            const double quarters = (double) r.clock * bpm / 60.0 / rate;
            // Every 0.25-quarter step that starts before the end plays once: at 120 bpm with
            // 256-sample blocks the run ends at 1440000 samples, 60 quarters, so 240 note-ons.
            EXPECT_EQ (r.ledger.noteOns, (int) std::ceil (quarters / 0.25)) << bpm << " bpm, block " << blockSize;
        }
    }
}

TEST (Scheduler, WithoutMutationEveryCycleStartsFromTheGeneratedPattern)
{
    const auto p = pulse::generate ({});
    auto s = schedulerWith (p);
    Runner r (s);

    // A stale mutation is undone at the next cycle start.
    s.live.steps[3] = note (5);
    r.play (0.0, 24000LL * 4 + 100, 1000);
    EXPECT_EQ (s.live, p);
}

TEST (Scheduler, MutationIsDeterministicAndKeepsItsForm)
{
    PlaySettings settings;
    settings.mutate = 1.0f;

    const auto p = pulse::generate ({});
    auto a = schedulerWith (p), b = schedulerWith (p);
    Runner ra (a, settings), rb (b, settings);

    // The first cycle start after starting never mutates.
    ra.play (0.0, 24000LL * 4 - 100, 512);
    // Different block sizes for the two schedulers; their melodies must still agree.
    rb.play (0.0, 24000LL * 4 - 100, 777);
    EXPECT_EQ (a.live, p);
    EXPECT_EQ (a.lastCycle, 0);

    int changedSteps = 0;
    auto previous = a.live;
    // The position just before the first cycle boundary at 96000 samples; each loop pass plays one
    // cycle length from here, so it crosses exactly one boundary.
    const double start = (24000LL * 4 - 100) * ppqPerSample120;
    const long long cycleLength = 24000LL * 4;

    for (int cycle = 1; cycle <= 200; ++cycle)
    {
        const double at = start + (double) (cycle - 1) * cycleLength * ppqPerSample120;
        ra.play (at, cycleLength, 4000);
        rb.play (at, cycleLength, 2999);

        ASSERT_EQ (a.lastCycle, cycle);
        ASSERT_EQ (a.live, b.live) << "cycle " << cycle;
        // Mutation never silences step 0 and never touches the base pattern.
        EXPECT_TRUE (a.live.steps[0].on);
        EXPECT_EQ (a.base, p);

        for (int i = 0; i < 16; ++i)
        {
            const auto& before = previous.steps[(size_t) i];
            const auto& after = a.live.steps[(size_t) i];

            if (before == after)
                continue;

            ++changedSteps;

            // A step that stays on may only move by one degree, within 0 to 21.
            if (before.on == after.on)
            {
                EXPECT_TRUE (before.on);
                EXPECT_EQ (std::abs (after.degree - before.degree), 1) << "cycle " << cycle << " step " << i;
                EXPECT_LE (after.degree, 21);
                EXPECT_GE (after.degree, 0);
            }
            else
            {
                // A step switched on or off is never step 0, is one step long with no slide, and
                // when switched on has velocity 0.7.
                EXPECT_GT (i, 0);
                EXPECT_EQ (after.length, 1);
                EXPECT_FALSE (after.slide);

                if (after.on)
                {
                    EXPECT_FLOAT_EQ (after.velocity, 0.7f);
                }
            }
        }

        previous = a.live;
    }

    // About a fifth of the steps change per cycle (a few changes undo
    // earlier ones or hit a degree limit, so a little less shows).
    EXPECT_GT (changedSteps, 200 * 16 * 0.15);
    EXPECT_LT (changedSteps, 200 * 16 * 0.22);
    EXPECT_EQ (ra.events, rb.events);
    EXPECT_TRUE (ra.ledger.faults.empty());

    // After a jump the next cycle start does not mutate either.
    const auto beforeJump = a.live;
    // A jump to just before 400 quarters, the start of cycle 100; the 2400-sample block (0.1
    // quarter) crosses it, so lastCycle becomes 100 but live stays as it was.
    ra.block (true, 400.0 - 0.01, 2400);
    EXPECT_EQ (a.live, beforeJump);
    EXPECT_EQ (a.lastCycle, 100);
}

TEST (Scheduler, MutatedMelodyOfTheFourthCycle)
{
    // Seed 1's melody with mutate 0.75 (no progression, root 45, Minor):
    // cycles 1, 2 and 3 each mutate what the one before left, so the fourth
    // pass plays this.
    struct Row
    {
        int step, note, velocity;
    };

    // Steps missing from the table (5, 11, 12, 13) are rests.
    const Row melody[] {
        { 0, 64, 86 }, { 1, 55, 58 }, { 2, 55, 79 }, { 3, 45, 70 }, { 4, 60, 86 }, { 6, 53, 78 },
        { 7, 45, 70 }, { 8, 62, 86 }, { 9, 45, 70 }, { 10, 55, 79 }, { 14, 57, 78 }, { 15, 47, 70 },
    };

    PlaySettings settings;
    settings.mutate = 0.75f;
    auto s = schedulerWith (pulse::generate ({}));
    Runner r (s, settings);
    // Sixteen steps of 6000 samples each.
    constexpr long long cycle = 16 * 6000;
    r.play (0.0, 4 * cycle, 512);

    std::vector<Timed> played, expected;

    // Only note-ons from the fourth pass, which starts at sample 3 × cycle.
    for (const auto& e : r.events)
        if (e.on && e.sample >= 3 * cycle)
            played.push_back (e);

    for (const auto& row : melody)
        expected.push_back (on (3 * cycle + row.step * 6000, row.note, row.velocity));

    EXPECT_EQ (played, expected);
    EXPECT_TRUE (r.ledger.faults.empty());
}

TEST (Scheduler, StuckNotesNeverHappen)
{
    // A fixed seed makes all 40 runs repeatable.
    std::mt19937 random (2024);
    auto uniform = [&random] (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (random); };

    for (int run = 0; run < 40; ++run)
    {
        pulse::GenParams g;
        g.seed = 1 + run * 37;
        g.steps = 4 + run % 29;
        g.ties = (float) uniform (0, 1);
        g.slide = (float) uniform (0, 1);
        g.density = (float) uniform (0, 1);

        PlaySettings settings;
        settings.gate = (float) uniform (0.05, 1);
        settings.swing = (float) uniform (0, 1);
        settings.mutate = (float) uniform (0, 1);
        // The step size cycles through eighths, sixteenths, sixteenth triplets and thirty-seconds
        // across runs.
        settings.stepPpq = std::vector<double> { 0.5, 0.25, 1.0 / 6.0, 0.125 }[(size_t) run % 4];

        auto s = schedulerWith (pulse::generate (g));
        Runner r (s, settings);
        double ppq = uniform (-2, 10);

        for (int b = 0; b < 400; ++b)
        {
            const int n = 1 + (int) (random() % 2048);
            const auto what = random() % 100;

            // Per block: a 3% chance of relocation, 2% of a new tempo of 0 to 300 bpm, 1% of a new
            // pattern and 1% of a new root note; separately a 2% chance of a stopped block.
            if (what < 3)
                ppq = uniform (-4, 64); // relocation
            else if (what < 5)
                r.ppqPerSample = uniform (0, 300) / 60.0 / rate;
            else if (what < 6)
                s.base = s.live = pulse::generate ([&] { auto h = g; h.seed += b; return h; }());
            else if (what < 7)
                settings.rootNote = 30 + (int) (random() % 60);

            r.settings = settings;
            const bool playing = random() % 50 != 0;
            r.block (playing, ppq, n);

            // The position moves only while playing, as a stopped transport holds still.
            if (playing)
                ppq += n * r.ppqPerSample;
        }

        // A final stop must leave nothing sounding; at least one note must have played in each
        // run.
        r.block (false, ppq, 64);
        EXPECT_TRUE (r.ledger.faults.empty()) << "run " << run << ": " << r.ledger.faults.front();
        EXPECT_EQ (r.ledger.soundingCount(), 0);
        EXPECT_GT (r.ledger.noteOns, 0);
    }
}
} // namespace
