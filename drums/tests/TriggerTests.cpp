// MIDI note-ons, pattern steps and auditions turned into hits.

#include "drums/tests/DrumRig.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vellmark::test::DrumRig;
using vellmark::test::FakePlayHead;
using vellmark::test::Onset;

namespace
{
// Builds a buffer of raw three-byte messages, each given as status, two data bytes and a sample
// offset, so tests can send bytes that no MidiMessage helper would build.
juce::MidiBuffer midiOf (std::initializer_list<std::tuple<int, int, int, int>> bytesAndOffset)
{
    juce::MidiBuffer m;

    for (auto [status, data1, data2, offset] : bytesAndOffset)
    {
        const juce::uint8 raw[] = { (juce::uint8) status, (juce::uint8) data1, (juce::uint8) data2 };
        m.addEvent (raw, 3, offset);
    }

    return m;
}

// The voice each note plays (General MIDI percussion keys), -1 for none.
int mappedVoice (int note)
{
    // Any note without a case here must start no hit; 35 to 50 cover kick, snare, clap, rim, hats
    // and tom, and 69, 70 and 82 the shaker.
    switch (note)
    {
        case 35: case 36: return 0;
        case 37: return 3;
        case 38: case 40: return 1;
        case 39: return 2;
        case 41: case 43: case 45: case 47: case 48: case 50: return 6;
        case 42: case 44: return 4;
        case 46: return 5;
        case 69: case 70: case 82: return 7;
        default: return -1;
    }
}
} // namespace

TEST (Notes, EveryNoteTriggersItsVoiceOnAnyChannel)
{
    DrumRig rig;

    for (int note = 0; note < 128; ++note)
    {
        // Preparing before each note ends the previous note's hit, so each block's onsets come
        // from its own note only.
        rig.drums.prepareToPlay (DrumRig::rate, 512);
        const int channel = note % 16;
        // Channels cycle through all 16 by note number; rig.sample - 512 is the first sample of
        // this block, where offset 0 lands.
        auto onsets = rig.block (512, midiOf ({ { 0x90 | channel, note, 127, 0 } }));

        if (mappedVoice (note) < 0)
            EXPECT_TRUE (onsets.empty()) << "note " << note;
        else
            EXPECT_EQ (onsets, (std::vector<Onset> { { rig.sample - 512, mappedVoice (note), 1.0f } })) << "note " << note;
    }
}

TEST (Notes, OnlyNoteOnsWithAVelocityStartHits)
{
    DrumRig rig;
    auto onsets = rig.block (512, midiOf ({
        { 0x90, 36, 0, 10 },   // a note-off in running-status form
        { 0x80, 38, 100, 20 }, // note-off
        { 0xb0, 36, 127, 30 }, // controller
        { 0xa0, 36, 127, 40 }, // aftertouch
        { 0xe0, 36, 127, 50 }, // pitch bend
    }));

    EXPECT_TRUE (onsets.empty());

    juce::MidiBuffer sysex;
    // Note-on bytes inside a system-exclusive message must not be read as a note.
    const juce::uint8 raw[] = { 0xf0, 0x90, 36, 127, 0xf7 };
    sysex.addEvent (raw, 5, 0);
    EXPECT_TRUE (rig.block (512, sysex).empty());
}

TEST (Notes, OnsetIsSampleExactWithItsVelocity)
{
    DrumRig rig;
    // 0x99 is a note-on on channel 10; at offset 100 the first 100 samples stay silent.
    rig.block (512, midiOf ({ { 0x99, 36, 127, 100 } }));
    const auto* left = rig.buffer.getReadPointer (0);

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (left[i], 0.0f) << i;

    EXPECT_NE (left[100], 0.0f);
    // The hit has run from offset 100 to the block end, 512 - 100 = 412 samples, so its time in
    // seconds times the rate rounds to 412.
    EXPECT_EQ (std::lround (rig.drums.engine.hits[0].t * DrumRig::rate), 412);
    EXPECT_EQ (rig.drums.engine.hits[0].velocity, 1.0f);

    auto onsets = rig.block (512, midiOf ({ { 0x90, 38, 64, 0 }, { 0x90, 42, 1, 511 } }));
    // Onsets count from the start of the run: offset 0 of the second block is sample 512 and
    // offset 511 is 1023; velocity is the byte divided by 127.
    EXPECT_EQ (onsets, (std::vector<Onset> { { 512, 1, 64.0f / 127.0f }, { 1023, 4, 1.0f / 127.0f } }));
}

TEST (Notes, RawBytesOutsideMidiRangeAreHarmless)
{
    DrumRig rig;

    // A velocity byte above 127 plays at full velocity, not louder; a note
    // byte above 127 is no mapped note.
    auto onsets = rig.block (512, midiOf ({ { 0x90, 36, 255, 5 }, { 0x90, 200, 127, 6 }, { 0x90, 128 + 36, 127, 7 } }));
    // Only the first event sounds; note 164 is not folded back onto note 36.
    EXPECT_EQ (onsets, (std::vector<Onset> { { 5, 0, 1.0f } }));

    // Events outside the block are moved to its nearest end.
    onsets = rig.block (512, midiOf ({ { 0x90, 38, 127, -40 }, { 0x90, 39, 127, 4000 } }));
    // The second block starts at sample 512; offset -40 moves to 0 (sample 512) and offset 4000 to
    // 512, reported as sample 1024.
    EXPECT_EQ (onsets, (std::vector<Onset> { { 512, 1, 1.0f }, { 1024, 2, 1.0f } }));
}

TEST (Notes, MidiIsConsumed)
{
    DrumRig rig;
    auto midi = midiOf ({ { 0x90, 36, 100, 0 }, { 0xb0, 7, 100, 3 } });
    rig.drums.processBlock (rig.buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (Notes, OrderAtOneOffsetDecidesTheHatChoke)
{
    {
        // Both hats arrive at offset 10; with the closed one first, the open hat's fade rate stays
        // 0 and it keeps ringing.
        DrumRig rig; // closed first, then open: the open hat sounds on
        rig.block (64, midiOf ({ { 0x90, 42, 127, 10 }, { 0x90, 46, 127, 10 } }));
        EXPECT_EQ (rig.drums.engine.hits[2 * drums::openHat].fadeRate, 0.0f);
    }
    {
        DrumRig rig; // open first: the closed hat after it chokes it
        rig.block (64, midiOf ({ { 0x90, 46, 127, 10 }, { 0x90, 42, 127, 10 } }));
        EXPECT_FLOAT_EQ (rig.drums.engine.hits[2 * drums::openHat].fadeRate, 1.0f / 576.0f);
    }
}

TEST (Notes, AuditionPlaysOnceAtTheBlockStart)
{
    DrumRig rig;
    rig.drums.auditionMask.fetch_or (1u << 1);
    rig.drums.auditionMask.fetch_or (1u << 6);
    // The bit for a voice that does not exist is ignored; the two valid voices sound at offset 0
    // with velocity 0.9, the mask is then cleared, and the next block plays nothing.
    rig.drums.auditionMask.fetch_or (1u << 20); // no such voice

    auto onsets = rig.block (256);
    EXPECT_EQ (onsets, (std::vector<Onset> { { 0, 1, 0.9f }, { 0, 6, 0.9f } }));
    EXPECT_EQ (rig.drums.auditionMask.load(), 0u);
    EXPECT_TRUE (rig.block (256).empty());
}

//==============================================================================
namespace
{
// One sequencer run: its block size, the plain swing and accent values and the number of
// sixteenths to play.
struct StepCase
{
    int blockSize;
    float swing, accent;
    int steps; // how many sixteenths to run from position 0
};

// Empty fixture that only carries StepCase values into the parameterised test.
class Steps : public ::testing::TestWithParam<StepCase>
{
};

// A kick row mixing accents, plain hits and rests on both even and odd steps, so both swing and
// accent show in the onsets.
const char* const kickRow = "X.x.xX..x..xxX.x";
} // namespace

TEST_P (Steps, LandOnTheirSamplesWithSwingAndAccent)
{
    const auto c = GetParam();
    DrumRig rig (c.blockSize);
    rig.clearPattern();
    rig.setRow (drums::kick, kickRow);
    rig.set ("swing", c.swing);
    rig.set ("accent", c.accent);
    rig.playing = true;

    // At 120 bpm and 48 kHz a sixteenth is 6000 samples; an odd step comes
    // swing * 0.0825 quarter notes (up to 1980 samples) late.
    std::vector<Onset> expected;
    // Both values are read back from the parameter rather than taken from the case; plain steps
    // play at 1 - 0.45 × accent, so an accent of 0.5 gives 0.775.
    const float swingDelay = rig.drums.apvts.getRawParameterValue ("swing")->load() * 0.25f * 0.33f;
    const float plain = 1.0f - 0.45f * rig.drums.apvts.getRawParameterValue ("accent")->load();

    for (int s = 0; s < c.steps; ++s)
    {
        // With swing 1, step 1 lands at 6000 + 0.0825 × 24000 = 7980 samples, while even steps
        // such as step 2 at 12000 are never delayed.
        const char cell = kickRow[s % 16];

        if (cell != '.')
            expected.push_back ({ std::llround (6000.0 * s + (s % 2 == 1 ? (double) swingDelay * 24000.0 : 0.0)),
                                  0,
                                  cell == 'X' ? 1.0f : plain });
    }

    // rig.run plays 6000 samples per step in the case's block size and returns every onset it saw.
    EXPECT_EQ (rig.run (6000LL * c.steps, c.blockSize), expected);
}

// Block sizes such as 1, 97 and 4096 do not divide 6000, so steps fall at many different offsets
// within blocks.
INSTANTIATE_TEST_SUITE_P (Sequencer, Steps, ::testing::Values (
    StepCase { 512, 0.0f, 0.5f, 32 },
    StepCase { 6000, 0.0f, 0.5f, 32 }, // every step exactly on a block boundary
    StepCase { 3000, 1.0f, 0.0f, 32 },
    StepCase { 4096, 0.37f, 1.0f, 32 },
    StepCase { 1000, 0.5f, 0.25f, 20 },
    StepCase { 1, 0.8f, 0.5f, 6 },
    StepCase { 97, 1.0f, 0.5f, 16 }));

TEST (Sequencer, StepsAtBlockEdgesBelongToTheLaterBlock)
{
    // Blocks of 6000 samples hold exactly one step each, at their first sample.
    DrumRig rig (6000);
    rig.clearPattern();
    rig.setRow (drums::snare, "xxxxxxxxxxxxxxxx");
    rig.playing = true;

    for (int b = 0; b < 4; ++b)
    {
        auto onsets = rig.block (6000);
        ASSERT_EQ (onsets.size(), 1u);
        EXPECT_EQ (onsets[0].sample, 6000LL * b); // at offset 0, never at the end of the block before
        EXPECT_EQ (rig.drums.playingStep.load(), b);
    }
}

TEST (Sequencer, NegativePositionsPlayTheLastColumns)
{
    // A pre-roll from -0.5 quarter notes: steps -2 and -1 are columns 14 and
    // 15, and -1 counts as odd, so the swing delays it.
    DrumRig rig (6000);
    rig.clearPattern();
    rig.setRow (drums::kick, "x.............xX");
    rig.set ("swing", 1.0f);
    rig.playing = true;
    rig.startPpq = -0.5;

    EXPECT_EQ (rig.block (6000), (std::vector<Onset> { { 0, 0, 0.775f } }));
    EXPECT_EQ (rig.drums.playingStep.load(), 14);
    EXPECT_EQ (rig.block (6000), (std::vector<Onset> { { 6000 + 1980, 0, 1.0f } }));
    EXPECT_EQ (rig.drums.playingStep.load(), 15);
    EXPECT_EQ (rig.block (6000), (std::vector<Onset> { { 12000, 0, 0.775f } }));
    EXPECT_EQ (rig.drums.playingStep.load(), 0);
}

TEST (Sequencer, PlayingStepHoldsBetweenStepsAndAllVoicesOfAStepSound)
{
    DrumRig rig;
    rig.drums.loadPatternPreset (1); // "Techno"
    rig.playing = true;

    auto first = rig.block (512);
    // Step 0 of "Techno": kick (accent), closed hat (on) and shaker (on).
    EXPECT_EQ (first, (std::vector<Onset> { { 0, 0, 1.0f }, { 0, 4, 0.775f }, { 0, 7, 0.775f } }));
    EXPECT_EQ (rig.drums.playingStep.load(), 0);

    rig.block (512);
    EXPECT_EQ (rig.drums.playingStep.load(), 0); // no step in this block: the last one stays

    for (auto& a : rig.drums.voiceActivity)
        EXPECT_GE (a.load(), 0.0f);
    // After the accented kick its activity is above 0.8, while the snare, empty in this pattern,
    // reads 0.
    EXPECT_GT (rig.drums.voiceActivity[0].load(), 0.8f);
    EXPECT_EQ (rig.drums.voiceActivity[1].load(), 0.0f);
}

TEST (Sequencer, AuditionAfterASequencerHitAtTheSameOffset)
{
    DrumRig rig;
    rig.clearPattern();
    // The rim's step 0 and its audition both fall on offset 0 of the first block.
    rig.setRow (drums::rim, "x...............");
    rig.playing = true;
    rig.drums.auditionMask.fetch_or (1u << drums::rim);
    rig.block (512);

    // The step's hit came first and fades over 192 samples under the audition's.
    auto& a = rig.drums.engine.hits[2 * drums::rim];
    auto& b = rig.drums.engine.hits[2 * drums::rim + 1];
    EXPECT_FALSE (a.active); // faded out within the block
    EXPECT_TRUE (b.active);
    EXPECT_EQ (b.velocity, 0.9f);
}

namespace
{
// One way of leaving the transport unable to drive the sequencer, with a name used in the test's
// output.
struct StopCase
{
    const char* name;
    std::function<void (DrumRig&)> setUp;
};

class Stopped : public ::testing::TestWithParam<StopCase>
{
};
} // namespace

TEST_P (Stopped, PlaysNoPatternButStillPlaysNotes)
{
    DrumRig rig;
    // Every cell is an accent, so any step the sequencer played would show up as an onset.
    for (auto& row : rig.drums.pattern)
        for (auto& cell : row)
            cell.store (2);

    GetParam().setUp (rig);

    for (int b = 0; b < 30; ++b)
    {
        EXPECT_TRUE (rig.block (512).empty());
        EXPECT_EQ (rig.drums.playingStep.load(), -1);
    }

    // Notes do not depend on the transport: a note-on still plays one hit.
    EXPECT_EQ (rig.block (512, midiOf ({ { 0x90, 36, 127, 3 } })).size(), 1u);
}

// Each case is named through the generator at the end, which returns the case's name field.
INSTANTIATE_TEST_SUITE_P (Sequencer, Stopped, ::testing::Values (
    StopCase { "NoPlayHead", [] (DrumRig& r) { r.drums.setPlayHead (nullptr); } },
    StopCase { "NoPosition", [] (DrumRig& r) { r.playHead.position.reset(); } },
    StopCase { "NotPlaying", [] (DrumRig& r)
    {
        auto p = FakePlayHead::playing (120.0, 1.0);
        p.setIsPlaying (false);
        r.playHead.position = p;
    } },
    StopCase { "NoQuarterNotes", [] (DrumRig& r)
    {
        juce::AudioPlayHead::PositionInfo p;
        p.setIsPlaying (true);
        p.setBpm (120.0);
        r.playHead.position = p;
    } },
    StopCase { "SequencerOff", [] (DrumRig& r)
    {
        r.set ("sequencer", 0.0f);
        r.playing = true;
    } },
    StopCase { "PositionNotANumber", [] (DrumRig& r)
    {
        r.playHead.position = FakePlayHead::playing (120.0, std::numeric_limits<double>::quiet_NaN());
    } },
    StopCase { "PositionInfinite", [] (DrumRig& r)
    {
        r.playHead.position = FakePlayHead::playing (120.0, std::numeric_limits<double>::infinity());
    } },
    StopCase { "PositionBeyondReach", [] (DrumRig& r) { r.playHead.position = FakePlayHead::playing (120.0, 1.0e300); } },
    StopCase { "TempoZero", [] (DrumRig& r) { r.playHead.position = FakePlayHead::playing (0.0, 0.5); } },
    StopCase { "TempoNegative", [] (DrumRig& r) { r.playHead.position = FakePlayHead::playing (-90.0, 0.5); } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Sequencer, StoppingClearsThePlayingStep)
{
    DrumRig rig;
    rig.playing = true;
    // Starting from position 0 plays step 0 in the first block.
    rig.block (512);
    EXPECT_EQ (rig.drums.playingStep.load(), 0);

    rig.playing = false;
    rig.playHead.position.reset();
    rig.block (512);
    EXPECT_EQ (rig.drums.playingStep.load(), -1);

    rig.playHead.position = FakePlayHead::playing (120.0, 0.3);
    juce::MidiBuffer none;
    juce::AudioBuffer<float> empty (2, 0);
    rig.drums.processBlock (empty, none); // a block of no samples stops the sequencer too
    EXPECT_EQ (rig.drums.playingStep.load(), -1);
}

TEST (Sequencer, TempoThatIsNotANumberCountsAsAbsent)
{
    // A not-a-number or infinite tempo falls back to 120 bpm; each block's position is its first
    // sample over 24000, and block 11 spans samples 5632 to 6143, so it alone holds step 1 at
    // 6000, at the plain velocity 0.775.
    for (double bpm : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        DrumRig rig;
        rig.clearPattern();
        rig.setRow (drums::snare, ".x..............");

        // The default 120 bpm: step 1 comes 6000 samples after position 0.
        for (int b = 0; b < 12; ++b)
        {
            rig.playHead.position = FakePlayHead::playing (bpm, b * 512.0 / 24000.0);
            auto onsets = rig.block (512);

            if (b == 11)
                EXPECT_EQ (onsets, (std::vector<Onset> { { 6000, 1, 0.775f } }));
            else
                EXPECT_TRUE (onsets.empty()) << b;
        }
    }
}

TEST (Sequencer, AbsurdTempoDoesBoundedWork)
{
    DrumRig rig;
    // Every cell is a plain hit; the same rig is reused for each tempo in turn.
    for (auto& row : rig.drums.pattern)
        for (auto& cell : row)
            cell.store (1);

    for (double bpm : { 1.0e7, 1.0e300, std::numeric_limits<double>::max() })
    {
        rig.playHead.position = FakePlayHead::playing (bpm, 3.0);
        juce::MidiBuffer midi;
        vellmark::test::ScopedAllocationCounter allocations;
        rig.drums.processBlock (rig.buffer, midi);
        EXPECT_EQ (allocations.count(), 0u);

        // Even at such tempos the step shown must be a column from 0 to 15 and the output finite.
        const int step = rig.drums.playingStep.load();
        EXPECT_GE (step, 0);
        EXPECT_LT (step, 16);

        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (rig.buffer.getSample (0, i)));
    }
}

TEST (Sequencer, OutputDoesNotDependOnBlockSize)
{
    // Renders one second at 48 kHz in the given block size, with swing and notes at fixed times,
    // so any difference in block handling shows in the samples.
    auto render = [] (int blockSize)
    {
        DrumRig rig (blockSize);
        rig.playing = true;
        rig.set ("swing", 0.6f);
        std::vector<float> out;
        const long long total = 48000;

        // Notes at fixed times of the run, handed to whichever block holds them.
        const std::pair<long long, int> notes[] = { { 777, 38 }, { 5000, 46 }, { 5000, 42 }, { 23999, 39 }, { 24000, 50 } };

        for (long long start = 0; start < total; start += blockSize)
        {
            // The last block may be shorter, as with 4096, which does not divide 48000.
            const int n = (int) std::min<long long> (blockSize, total - start);
            juce::MidiBuffer midi;

            for (auto [at, note] : notes)
                if (at >= start && at < start + n)
                    midi.addEvent (juce::MidiMessage::noteOn (10, note, (juce::uint8) 100), (int) (at - start));

            rig.block (n, midi);

            for (int i = 0; i < n; ++i)
                out.push_back (rig.buffer.getSample (0, i) + 3.0f * rig.buffer.getSample (1, i));
        }

        return out;
    };

    const auto reference = render (512);
    // Exact equality is required, not closeness, so every block size must produce the same samples
    // bit for bit.
    EXPECT_EQ (render (64), reference);
    EXPECT_EQ (render (1000), reference);
    EXPECT_EQ (render (4096), reference);
}
