/*
 * Drives ProbePedal through the pedal::Processor base and reads back what its engine saw. The
 * tests cover which channels reach the engine for each bus layout, MIDI being dropped, empty
 * blocks, freedom from allocation, and transport values clamped or defaulted from the play head.
 * They also cover presets applied over defaults while bypass is kept, the bus-layout rule and the
 * processor's fixed answers. Each case builds a fresh ProbePedal and calls prepareToPlay before
 * processBlock.
 */
#include "pedal/tests/ProbePedal.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FakePlayHead.h"

#include <gtest/gtest.h>

#include <climits>

using vellmark::test::FakePlayHead;
using vellmark::test::ProbePedal;
using Layout = juce::AudioProcessor::BusesLayout;

namespace
{
Layout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// The parameter's raw value in its own units, not normalised.
float plain (ProbePedal& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// Sample i holds (i + 1) times the channel's scale, so a left of 1, 2, 3 and a right of −1, −2, −3
// tell the channels apart.
void fillRamp (juce::AudioBuffer<float>& buffer, float leftScale, float rightScale)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, (float) (i + 1) * leftScale);
        if (buffer.getNumChannels() > 1)
            buffer.setSample (1, i, (float) (i + 1) * rightScale);
    }
}
} // namespace

TEST (PedalBlockDriver, ChannelsReachTheEngineByTheBusRule)
{
    struct Case
    {
        const char* name;
        juce::AudioChannelSet in, out;
        std::vector<float> expectedLeft, expectedRight; // first three samples
        bool rightNull;
    };

    const std::vector<Case> cases {
        { "stereo in, stereo out", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), { 1, 2, 3 }, { -1, -2, -3 }, false },
        { "mono in feeds both sides", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), { 1, 2, 3 }, { 1, 2, 3 }, false },
        { "mono out has no right side", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), { 1, 2, 3 }, {}, true },
        { "no input is silence", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), { 0, 0, 0 }, { 0, 0, 0 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProbePedal probe;
        probe.acceptAnyLayout = true;
        ASSERT_TRUE (probe.setBusesLayout (layoutOf (c.in, c.out)));
        probe.prepareToPlay (48000.0, 64);

        // Enough channels for the wider bus, and never fewer than one.
        juce::AudioBuffer<float> buffer (juce::jmax (1, juce::jmax (c.in.size(), c.out.size())), 3);
        fillRamp (buffer, 1.0f, -1.0f);
        juce::MidiBuffer midi;
        probe.processBlock (buffer, midi);

        EXPECT_EQ (probe.engineCalls, 1);
        EXPECT_EQ (probe.lastRightWasNull, c.rightNull);
        EXPECT_EQ (probe.lastLeft, c.expectedLeft);
        EXPECT_EQ (probe.lastRight, c.expectedRight);
    }
}

TEST (PedalBlockDriver, DropsMidiAndRunsOnEmptyBlocks)
{
    ProbePedal probe;
    probe.prepareToPlay (44100.0, 256);
    EXPECT_EQ (probe.preparedRate, 44100.0);
    EXPECT_EQ (probe.preparedBlock, 256);

    // A block of zero samples must still reach the engine once.
    juce::AudioBuffer<float> buffer (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    probe.processBlock (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (probe.engineCalls, 1);
    EXPECT_EQ (probe.lastNumSamples, 0);
    EXPECT_FLOAT_EQ (probe.meter.load(), 0.25f);
}

TEST (PedalBlockDriver, AllocatesNothing)
{
    ProbePedal probe;
    FakePlayHead head;
    // A play head is set, so the transport path is counted too.
    head.position = FakePlayHead::playing (133.0, 7.5);
    probe.setPlayHead (&head);
    probe.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Reserved before counting, so adding an event inside the loop needs no allocation.
    midi.ensureSize (64);

    vellmark::test::ScopedAllocationCounter allocations;
    for (int i = 0; i < 8; ++i)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
        probe.processBlock (buffer, midi);
    }
    EXPECT_EQ (allocations.count(), 0u);
}

// Tempo clamps to 20 … 400 and defaults to 120, and the time signature defaults to 4/4, with 0/0
// becoming 1/1. Playing counts only with a finite position, and non-finite values count as absent.
TEST (PedalTransport, FollowsThePlayHeadWithinItsLimits)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        std::function<juce::Optional<Info>()> position;
        double bpm; int num, den; bool playing; double ppq;
    };

    // Turns a setter into a factory returning a PositionInfo with just that field set.
    auto with = [] (std::function<void (Info&)> set) { return [set] { Info i; set (i); return juce::Optional<Info> (i); }; };

    const std::vector<Case> cases {
        { "no position", [] { return juce::Optional<Info>(); }, 120.0, 4, 4, false, 0.0 },
        { "empty position", with ([] (Info&) {}), 120.0, 4, 4, false, 0.0 },
        { "tempo 10 is 20", with ([] (Info& i) { i.setBpm (10.0); }), 20.0, 4, 4, false, 0.0 },
        { "tempo 1000 is 400", with ([] (Info& i) { i.setBpm (1000.0); }), 400.0, 4, 4, false, 0.0 },
        { "tempo 90", with ([] (Info& i) { i.setBpm (90.0); }), 90.0, 4, 4, false, 0.0 },
        { "0/0 is 1/1", with ([] (Info& i) { i.setTimeSignature (juce::AudioPlayHead::TimeSignature { 0, 0 }); }), 120.0, 1, 1, false, 0.0 },
        { "7/8", with ([] (Info& i) { i.setTimeSignature (juce::AudioPlayHead::TimeSignature { 7, 8 }); }), 120.0, 7, 8, false, 0.0 },
        { "playing with position", with ([] (Info& i) { i.setIsPlaying (true); i.setPpqPosition (12.25); }), 120.0, 4, 4, true, 12.25 },
        { "playing without position is stopped", with ([] (Info& i) { i.setIsPlaying (true); }), 120.0, 4, 4, false, 0.0 },
        { "stopped with position", with ([] (Info& i) { i.setPpqPosition (3.0); }), 120.0, 4, 4, false, 3.0 },
        { "NaN tempo is absent", with ([nan] (Info& i) { i.setBpm (nan); }), 120.0, 4, 4, false, 0.0 },
        { "infinite tempo is absent", with ([inf] (Info& i) { i.setBpm (inf); }), 120.0, 4, 4, false, 0.0 },
        { "NaN position is absent", with ([nan] (Info& i) { i.setIsPlaying (true); i.setPpqPosition (nan); }), 120.0, 4, 4, false, 0.0 },
        { "infinite position is absent", with ([inf] (Info& i) { i.setIsPlaying (true); i.setPpqPosition (-inf); }), 120.0, 4, 4, false, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProbePedal probe;
        FakePlayHead head;
        head.position = c.position();
        probe.setPlayHead (&head);
        probe.prepareToPlay (48000.0, 16);

        juce::AudioBuffer<float> buffer (2, 16);
        juce::MidiBuffer midi;
        probe.processBlock (buffer, midi);

        const auto& t = probe.lastTransport;
        EXPECT_EQ (t.bpm, c.bpm);
        EXPECT_EQ (t.numerator, c.num);
        EXPECT_EQ (t.denominator, c.den);
        EXPECT_EQ (t.playing, c.playing);
        EXPECT_EQ (t.ppq, c.ppq);
    }

    // With no play head, the transport still carries the default tempo.
    EXPECT_EQ (pedal::Processor::makeTransport (nullptr).bpm, 120.0);
}

TEST (PedalPrograms, PresetsApplyOverTheDefaultsAndKeepBypass)
{
    ProbePedal probe;

    // A new pedal is on its first preset.
    EXPECT_EQ (probe.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (plain (probe, "gain"), 0.8f);
    EXPECT_FLOAT_EQ (plain (probe, "tone"), -0.5f);
    EXPECT_EQ (probe.getNumPrograms(), 2);
    EXPECT_EQ (probe.getProgramName (1), "Second");

    probe.apvts.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    // Normalised 0 is the range's bottom, −24 dB.
    probe.apvts.getParameter ("level")->setValueNotifyingHost (0.0f);

    probe.setCurrentProgram (1);
    EXPECT_EQ (probe.getCurrentProgram(), 1);
    // Gain is not named in preset 1, so it returns to its default rather than keeping 0.8, which
    // shows presets apply over the defaults.
    EXPECT_FLOAT_EQ (plain (probe, "gain"), 0.5f); // back to its default
    EXPECT_FLOAT_EQ (plain (probe, "tone"), 0.0f);
    EXPECT_FLOAT_EQ (plain (probe, "mode"), 2.0f);
    EXPECT_FLOAT_EQ (plain (probe, "level"), 6.0f);
    EXPECT_FLOAT_EQ (plain (probe, "bypass"), 1.0f); // bypass keeps its state

    // Applying the same program again resets changes made since.
    probe.apvts.getParameter ("mode")->setValueNotifyingHost (0.0f);
    probe.setCurrentProgram (1);
    EXPECT_FLOAT_EQ (plain (probe, "mode"), 2.0f);

    // Out-of-range indices change nothing: the program stays 1, gain keeps its manual 0.1, and the
    // name is empty.
    for (int bad : { -1, 2, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (bad);
        probe.apvts.getParameter ("gain")->setValueNotifyingHost (0.1f);
        probe.setCurrentProgram (bad);
        EXPECT_EQ (probe.getCurrentProgram(), 1);
        EXPECT_FLOAT_EQ (plain (probe, "gain"), 0.1f);
        EXPECT_EQ (probe.getProgramName (bad), "");
    }
}

// Input and output must each be mono or stereo, and the input may not be wider than the output.
TEST (PedalBuses, LayoutRule)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };

    const std::vector<Case> cases {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::create5point1(), Set::stereo(), false },
        { Set::stereo(), Set::quadraphonic(), false },
    };

    ProbePedal probe;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.in.getDescription() + " -> " + c.out.getDescription()).toStdString());
        EXPECT_EQ (probe.isBusesLayoutSupported (layoutOf (c.in, c.out)), c.supported);
    }
}

TEST (PedalProcessor, Basics)
{
    ProbePedal probe;
    EXPECT_FALSE (probe.acceptsMidi());
    EXPECT_FALSE (probe.producesMidi());
    EXPECT_FALSE (probe.isMidiEffect());
    ASSERT_NE (probe.getBypassParameter(), nullptr);
    EXPECT_EQ (probe.getBypassParameter(), probe.apvts.getParameter ("bypass"));
    EXPECT_EQ (probe.getTotalNumInputChannels(), 2);
    EXPECT_EQ (probe.getTotalNumOutputChannels(), 2);
    // The processor refers to the shared static spec, not a copy of it.
    EXPECT_EQ (&probe.spec, &vellmark::test::probeSpec());
}
