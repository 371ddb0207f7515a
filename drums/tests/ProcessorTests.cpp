// The processor's parameters, value texts, buses and real-time behaviour.

#include "drums/ValueTexts.h"
#include "drums/tests/DrumRig.h"
#include "pedal/ParamHelpers.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using vellmark::test::DrumRig;
using vellmark::test::ScopedAllocationCounter;

namespace
{
// One expected parameter: its ID, display name, plain range ends and plain default, compared
// against the processor's parameter at the same index.
struct ParamRow
{
    juce::String id, name;
    float start, end, defaultValue;
};

// The 45 parameters in layout order, as the drum machine defines them.
std::vector<ParamRow> expectedParameters()
{
    const char* names[] = { "Kick", "Snare", "Clap", "Rim", "Closed Hat", "Open Hat", "Tom", "Shaker" };
    // Per-voice defaults in the order decay, tone, level, pan, indexed like names; Tune has no
    // column because every voice shares its range of -12 to 12 and its default of 0.
    const float defaults[8][4] = {
        // decay, tone, level, pan
        { 0.5f, 0.45f, 0.95f, 0.0f },
        { 0.4f, 0.55f, 0.65f, 0.0f },
        { 0.45f, 0.5f, 0.7f, 0.05f },
        { 0.3f, 0.5f, 0.55f, -0.25f },
        { 0.3f, 0.6f, 0.55f, 0.2f },
        { 0.45f, 0.55f, 0.5f, -0.2f },
        { 0.5f, 0.4f, 0.6f, -0.3f },
        { 0.35f, 0.6f, 0.45f, 0.35f },
    };

    std::vector<ParamRow> rows;

    // Five rows per voice, Tune first, give 8 × 5 = 40 voice parameters with IDs such as "v3Pan";
    // the five global rows after the loop bring the total to 45.
    for (int v = 0; v < 8; ++v)
    {
        const juce::String n (names[v]), i (v);
        rows.push_back ({ "v" + i + "Tune", n + " Tune", -12.0f, 12.0f, 0.0f });
        rows.push_back ({ "v" + i + "Decay", n + " Decay", 0.0f, 1.0f, defaults[v][0] });
        rows.push_back ({ "v" + i + "Tone", n + " Tone", 0.0f, 1.0f, defaults[v][1] });
        rows.push_back ({ "v" + i + "Level", n + " Level", 0.0f, 1.0f, defaults[v][2] });
        rows.push_back ({ "v" + i + "Pan", n + " Pan", -1.0f, 1.0f, defaults[v][3] });
    }

    rows.push_back ({ "swing", "Swing", 0.0f, 1.0f, 0.0f });
    rows.push_back ({ "accent", "Accent", 0.0f, 1.0f, 0.5f });
    rows.push_back ({ "drive", "Drive", 0.0f, 1.0f, 0.2f });
    rows.push_back ({ "volume", "Volume", -36.0f, 6.0f, -6.0f });
    rows.push_back ({ "sequencer", "Sequencer", 0.0f, 1.0f, 1.0f });
    return rows;
}

// Converts the plain value to the 0-to-1 form first, because getText takes a normalised value; the
// parameter must exist, as the pointer is used unchecked.
juce::String textOf (DrumProcessor& p, const juce::String& id, float plainValue)
{
    auto* param = p.apvts.getParameter (id);
    return param->getText (param->convertTo0to1 (plainValue), 0);
}
} // namespace

TEST (Parameters, AllFortyFiveInOrderWithRangesAndDefaults)
{
    DrumProcessor p;
    const auto expected = expectedParameters();
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 45);
    ASSERT_EQ (expected.size(), 45u);

    std::set<juce::String> ids;

    for (int k = 0; k < 45; ++k)
    {
        const auto& row = expected[(size_t) k];
        // Every parameter must be ranged so its range and conversions can be read; the trace names
        // the row in any failure message.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[k]);
        ASSERT_NE (param, nullptr);
        SCOPED_TRACE (row.id.toStdString());

        EXPECT_EQ (param->getParameterID(), row.id);
        EXPECT_EQ (param->getName (100), row.name);
        EXPECT_EQ (param->getVersionHint(), 1);
        EXPECT_EQ (param->getNormalisableRange().start, row.start);
        EXPECT_EQ (param->getNormalisableRange().end, row.end);
        // The default is checked twice: once through the parameter's own normalised default, once
        // through the live value the state tree holds right after construction.
        EXPECT_NEAR (param->convertFrom0to1 (param->getDefaultValue()), row.defaultValue, 1e-6f);
        EXPECT_NEAR (p.apvts.getRawParameterValue (row.id)->load(), row.defaultValue, 1e-6f);
        // Collecting IDs into a set catches duplicates: 45 rows with a repeated ID would leave
        // fewer than 45 entries.
        ids.insert (row.id);

        // The sequencer is a choice parameter, so the float checks (continuous, no interval,
        // linear skew) apply only to the other 44.
        if (row.id != "sequencer")
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (param), nullptr);
            EXPECT_EQ (param->getNormalisableRange().interval, 0.0f);
            EXPECT_EQ (param->getNormalisableRange().skew, 1.0f);
        }
    }

    EXPECT_EQ (ids.size(), 45u);

    auto* sequencer = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("sequencer"));
    ASSERT_NE (sequencer, nullptr);
    EXPECT_EQ (sequencer->choices, juce::StringArray ({ "Off", "On" }));
    EXPECT_EQ (sequencer->getIndex(), 1);
    EXPECT_EQ (sequencer->getCurrentValueAsText(), "On");
}

TEST (Parameters, IdsOfVoiceControls)
{
    EXPECT_EQ (DrumProcessor::pid (0, "Tune"), "v0Tune");
    EXPECT_EQ (DrumProcessor::pid (7, "Pan"), "v7Pan");
    EXPECT_EQ (DrumProcessor::pid (3, "Pan"), "v3Pan");
}

TEST (Parameters, ValueTexts)
{
    // Each case pairs a formatter with a plain value and the exact text it must give; pan values
    // below 0.01 in magnitude read "C", and from 0.01 a side letter and a percentage follow, so
    // 0.01 gives "R1" and -0.25 "L25".
    const struct
    {
        juce::String (*format) (float, int);
        float value;
        const char* text;
    } cases[] = {
        { drums::semiText, 0.0f, "0.0 st" },
        { drums::semiText, 3.0f, "+3.0 st" },
        { drums::semiText, -12.0f, "-12.0 st" },
        { drums::tenText, 0.45f, "4.5" },
        { drums::tenText, 1.0f, "10.0" },
        { drums::tenText, 0.0f, "0.0" },
        { drums::panText, 0.0f, "C" },
        { drums::panText, 0.009f, "C" },
        { drums::panText, -0.009f, "C" },
        { drums::panText, 0.01f, "R1" },
        { drums::panText, -0.25f, "L25" },
        { drums::panText, 0.4f, "R40" },
        { drums::panText, -1.0f, "L100" },
        { pedal::pct, 0.125f, "12 %" }, // a half rounds to the even neighbour
        { pedal::pct, 1.0f, "100 %" },
        { drums::volumeText, -6.0f, "-6.0 dB" },
        { drums::volumeText, -36.0f, "-36.0 dB" },
        { drums::volumeText, 6.0f, "6.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value, 0), c.text) << c.value;

    // Each parameter shows its own text.
    DrumProcessor p;
    // These go through each parameter's own text function, so they check the wiring: swing uses
    // the percentage text, while accent and drive use the zero-to-ten text.
    EXPECT_EQ (textOf (p, "v3Tune", 12.0f), "+12.0 st");
    EXPECT_EQ (textOf (p, "v6Decay", 0.5f), "5.0");
    EXPECT_EQ (textOf (p, "v6Tone", 1.0f), "10.0");
    EXPECT_EQ (textOf (p, "v6Level", 0.0f), "0.0");
    EXPECT_EQ (textOf (p, "v2Pan", -0.25f), "L25");
    EXPECT_EQ (textOf (p, "swing", 0.5f), "50 %");
    EXPECT_EQ (textOf (p, "accent", 0.5f), "5.0");
    EXPECT_EQ (textOf (p, "drive", 0.2f), "2.0");
    EXPECT_EQ (textOf (p, "volume", 6.0f), "6.0 dB");
    EXPECT_EQ (textOf (p, "sequencer", 0.0f), "Off");
    EXPECT_EQ (textOf (p, "sequencer", 1.0f), "On");
}

TEST (Processor, FreshStateAndOverrides)
{
    DrumProcessor p;
    EXPECT_EQ (p.getName(), "Vellmark Drums");
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("v0Level")->load(), 0.95f);
    EXPECT_EQ (p.apvts.getRawParameterValue ("v0Pan")->load(), 0.0f);
    // Before any block runs, no step is playing (-1), the first preset is selected and no audition
    // is pending.
    EXPECT_EQ (p.playingStep.load(), -1);
    EXPECT_EQ (p.patternIndex.load(), 0);
    EXPECT_EQ (p.pattern[0][0].load(), 2); // "Melodic": the kick's accent on the one
    EXPECT_EQ (p.pattern[7][1].load(), 1);
    EXPECT_EQ (p.auditionMask.load(), 0u);

    for (auto& a : p.voiceActivity)
        EXPECT_EQ (a.load(), 0.0f);

    EXPECT_EQ (p.getTailLengthSeconds(), 2.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (5), "Default");
    // Programs are ignored: choosing another one leaves both the current program and the pattern
    // index at 0.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.patternIndex.load(), 0);

    // By default there is no input bus and one stereo output bus.
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (Processor, OutputBusMonoOrStereo)
{
    DrumProcessor p;
    // Builds a layout with one output bus of the given set and no inputs.
    auto layoutWith = [] (juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1())));
    // A layout with no output bus at all is refused.
    EXPECT_FALSE (p.isBusesLayoutSupported (juce::AudioProcessor::BusesLayout {}));
}

TEST (Processor, MonoOutputRendersTheLeftMix)
{
    DrumProcessor p;
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> mono (1, 256);
    juce::MidiBuffer midi;
    // Note 36 plays the kick at full velocity at the block start; the single-channel buffer must
    // still receive sound rather than staying silent.
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
    p.processBlock (mono, midi);
    EXPECT_GT (mono.getMagnitude (0, 0, 256), 0.01f);
}

TEST (Processor, UnusableSampleRateKeepsThePreviousOne)
{
    DrumProcessor p;
    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.engine.sampleRate, 44100.0f);

    // Zero, negative, not-a-number and infinite rates are each ignored; both the rate and its
    // reciprocal keep the values from the earlier 44.1 kHz prepare.
    for (double bad : { 0.0, -48000.0, std::nan (""), HUGE_VAL })
    {
        p.prepareToPlay (bad, 512);
        EXPECT_EQ (p.engine.sampleRate, 44100.0f) << bad;
        EXPECT_EQ (p.engine.invSampleRate, 1.0f / 44100.0f);
    }
}

TEST (Processor, PrepareSilencesSoundingHits)
{
    DrumRig rig;
    juce::MidiBuffer midi;
    // Note 46 starts the open hat, whose hit lives in the first of that voice's two hit slots.
    midi.addEvent (juce::MidiMessage::noteOn (1, 46, (juce::uint8) 127), 0);
    rig.block (256, midi);
    EXPECT_TRUE (rig.drums.engine.hits[2 * drums::openHat].active);

    // Preparing again at a new rate must end the sounding hit, so every sample of the next block
    // is zero.
    rig.drums.prepareToPlay (96000.0, 256);
    rig.block (256);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (rig.buffer.getSample (0, i), 0.0f);
}

TEST (Processor, BufferWithoutChannelsOnlyConsumesMidi)
{
    DrumProcessor p;
    p.prepareToPlay (48000.0, 512);
    // A buffer with no channels still has its MIDI read and cleared.
    juce::AudioBuffer<float> none (0, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);

    p.processBlock (none, midi);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (Processor, ParameterChangesReachTheSound)
{
    // Volume -36 dB against 6 dB on the same quiet hit: 42 dB apart.
    auto peakAt = [] (float volume)
    {
        DrumRig rig;
        rig.set ("volume", volume);
        rig.set ("v0Level", 0.01f);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
        rig.block (512, midi);
        return rig.buffer.getMagnitude (0, 0, 512);
    };

    // The peak ratio in decibels must match the 42 dB gap between the two volume settings within
    // 0.05 dB, which shows the volume acts as a plain gain on this hit.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (peakAt (6.0f) / peakAt (-36.0f)), 42.0f, 0.05f);
}

TEST (Processor, EachVoicesControlsReachThatVoiceOnly)
{
    // One audition hit of a voice, both channels, with some controls set.
    const auto hitOf = [] (int voice, const juce::String& id = {}, float value = 0.0f)
    {
        // Each call builds a fresh rig so nothing carries over between hits; the audition bit
        // plays the voice at the start of one 4096-sample block.
        DrumRig rig (4096);

        if (id.isNotEmpty())
            rig.set (id, value);

        rig.drums.auditionMask.fetch_or (1u << voice);
        rig.block (4096);
        // Left and right are joined into one vector so a change on either channel, such as from a
        // pan setting, makes the comparison differ.
        std::vector<float> out (rig.buffer.getReadPointer (0), rig.buffer.getReadPointer (0) + 4096);
        out.insert (out.end(), rig.buffer.getReadPointer (1), rig.buffer.getReadPointer (1) + 4096);
        return out;
    };

    // Each control away from every voice's default.
    const std::pair<const char*, float> controls[] {
        { "Tune", 7.0f }, { "Decay", 0.05f }, { "Tone", 0.95f }, { "Level", 0.2f }, { "Pan", -1.0f },
    };

    for (int v = 0; v < drums::numVoices; ++v)
    {
        const auto plain = hitOf (v);

        for (const auto& [control, value] : controls)
        {
            SCOPED_TRACE (juce::String (drums::voiceName (v)) + " " + control);
            // A control set on the voice itself must change its sound, while the same control on
            // the next voice (the last wraps to the first) must leave it sample for sample the
            // same.
            EXPECT_TRUE (hitOf (v, DrumProcessor::pid (v, control), value) != plain) << "its own control does nothing";
            const int other = (v + 1) % drums::numVoices;
            EXPECT_TRUE (hitOf (v, DrumProcessor::pid (other, control), value) == plain)
                << drums::voiceName (other) << "'s control changes it";
        }
    }
}

TEST (Processor, BlocksDoNotAllocate)
{
    DrumRig rig (512);
    rig.drums.loadPatternPreset (1);
    rig.playing = true;
    rig.block (512); // the first call may touch lazily built JUCE state

    for (int b = 0; b < 40; ++b)
    {
        // A fresh MIDI buffer per block; every fourth block (b = 0, 4, ... 36, ten in all) carries
        // 400 note-ons spread over all 16 channels, notes 35 to 82, velocities 1 to 127 and
        // offsets 0 to 399.
        juce::MidiBuffer midi;

        // Hundreds of note-ons in some blocks, and auditions.
        if (b % 4 == 0)
            for (int i = 0; i < 400; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 35 + i % 48, (juce::uint8) (1 + i % 127)), i % 512);

        // Auditions all eight voices in every block.
        rig.drums.auditionMask.fetch_or (0xffu);
        // Moves the host position on by one 512-sample block per iteration, so the sequencer keeps
        // stepping through the pattern.
        rig.playHead.position = vellmark::test::FakePlayHead::playing (rig.bpm, b * 512.0 / 24000.0);

        // The counter spans only the processBlock call, so building the MIDI buffer above is not
        // counted.
        ScopedAllocationCounter allocations;
        rig.drums.processBlock (rig.buffer, midi);
        ASSERT_EQ (allocations.count(), 0u) << "block " << b;
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (rig.buffer.getSample (c, i)));
}

TEST (Processor, FullPatternAtHighTempoInSmallBlocksStaysFinite)
{
    // The densest and loudest load: every cell accented, every level full, maximum drive and +6 dB
    // volume at 300 bpm in 32-sample blocks; 3000 blocks give 96000 samples.
    DrumRig rig (32);
    for (auto& row : rig.drums.pattern)
        for (auto& cell : row)
            cell.store (2);

    for (int v = 0; v < 8; ++v)
        rig.set (DrumProcessor::pid (v, "Level"), 1.0f);

    rig.set ("drive", 1.0f);
    rig.set ("volume", 6.0f);
    rig.bpm = 300.0;
    rig.playing = true;

    float peak = 0.0f;

    for (int b = 0; b < 3000; ++b)
    {
        rig.block (32);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 32; ++i)
            {
                const float x = rig.buffer.getSample (c, i);
                ASSERT_TRUE (std::isfinite (x));
                peak = std::max (peak, std::abs (x));
            }
    }

    // The output stage never exceeds 1.4142 g / sqrt(k).
    EXPECT_LE (peak, 1.4142f * std::pow (10.0f, 6.0f / 20.0f) / std::sqrt (3.6f));
    // With +6 dB (a gain of about 1.995) the bound works out near 1.4142 × 1.995 / 1.897 ≈ 1.487;
    // the lower check at 0.5 proves the pattern actually sounded.
    EXPECT_GT (peak, 0.5f);
}
