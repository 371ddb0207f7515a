/*
 * Checks the drive pedal processor from outside: its parameter table, value texts and presets,
 * state save and restore, panel description, reported latency, and that its audio output does not
 * depend on how blocks are split. Helpers at the top read and write parameters by id in plain
 * units, converting through each parameter's normalised range, and feed stereo vectors through
 * processBlock in a repeating pattern of block sizes. The sound tests compare a reference run with
 * a changed one by the rms of their difference over the second half of the signal. Each test
 * builds its own fresh processors, so no state carries between tests.
 */
#include "drive/DriveProcessor.h"
#include "drive/tests/TestSignals.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using vellmark::test::noise;

namespace
{
// Looks a parameter up by id, naming the id in the failure message when it is not found.
juce::RangedAudioParameter& parameter (DriveProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);
    EXPECT_NE (param, nullptr) << id;
    return *param;
}

// Reads the current value in plain units, such as dB or Hz, rather than the normalised 0..1 value.
float plain (DriveProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// Sets a parameter from a plain value by normalising it first, so the host is notified as if the
// knob were moved; convertTo0to1 clamps values outside the range.
void set (DriveProcessor& p, const char* id, float value)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

// Formats a plain value the way the host would show it, at most 64 characters.
juce::String textOf (DriveProcessor& p, const char* id, float value)
{
    auto& param = parameter (p, id);
    return param.getText (param.convertTo0to1 (value), 64);
}

// Runs stereo signals through processBlock in blocks of the given sizes
// (repeated until the signal ends).
void processInBlocks (DriveProcessor& p, std::vector<float>& left, std::vector<float>& right, std::vector<int> sizes)
{
    // One empty MIDI buffer serves every call, since the pedal takes no MIDI.
    juce::MidiBuffer midi;
    size_t next = 0;

    for (int start = 0; start < (int) left.size(); )
    {
        // Cycles through the size list and cuts the final block to what is left. A size of 0
        // passes an empty block and still advances next, so a list of only zeros would never
        // finish.
        const auto n = std::min (sizes[next++ % sizes.size()], (int) left.size() - start);
        // The AudioBuffer wraps the vectors' memory without copying, so processBlock writes its
        // result back into left and right in place.
        float* channels[] = { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> view (channels, 2, n);
        p.processBlock (view, midi);
        start += n;
    }
}

// A processor with every stage at work.
void setBusy (DriveProcessor& p, int mode)
{
    set (p, "mode", (float) mode);
    set (p, "drive", 36.0f);
    set (p, "bias", 0.3f);
    set (p, "lowkeep", 150.0f);
    set (p, "gate", 0.4f);
    set (p, "mix", 0.6f);
    // The crush values differ from the defaults of 8 bits and 12 kHz, so they take effect once the
    // mode is 3.
    set (p, "bits", 5.0f);
    set (p, "crushrate", 9000.0f);
}
} // namespace

// Walks the parameter list in order against a table of expected values, so adding, removing or
// reordering a parameter fails here.
TEST (DriveParameters, TableOfIdsRangesDefaultsAndTexts)
{
    struct Case
    {
        const char* id;
        const char* name;
        float start, end, interval, skew, defaultValue;
        float sample;            // a value and its text
        const char* text;
    };

    // Fields are id, name, range start, end, interval, skew, default, then a sample value and the
    // text it must show. An interval of 0 means continuous and 1 means whole steps, as for the
    // choice and bool parameters. The crush rate's skew puts 8 kHz at the knob's middle, which the
    // next test checks.
    const std::vector<Case> cases {
        { "mode", "Mode", 0, 3, 1, 1, 1, 2, "Fuzz" },
        { "drive", "Drive", 0, 60, 0, 1, 18, 18, "+18.0 dB" },
        { "tone", "Tone", 0, 1, 0, 1, 0.5f, 0.5f, "50 %" },
        { "level", "Level", -24, 12, 0, 1, 0, -12.5f, "-12.5 dB" },
        { "mix", "Mix", 0, 1, 0, 1, 1, 0.35f, "35 %" },
        { "bias", "Bias", -0.5f, 0.5f, 0, 1, 0, 0.1f, "+10 %" },
        { "lowkeep", "Low keep", 0, 300, 0, 1, 0, 120, "120 Hz" },
        { "gate", "Gate", 0, 1, 0, 1, 0, 0.5f, "-55 dB" },
        { "bits", "Bits", 2, 16, 1, 1, 8, 6, "6 bit" },
        { "crushrate", "Crush rate", 1000, 48000, 0, 0.3640025f, 12000, 12000, "12.0 kHz" },
        { "autolevel", "Auto level", 0, 1, 1, 1, 1, 0, "Off" },
        { "bypass", "Bypass", 0, 1, 1, 1, 0, 1, "On" },
    };

    DriveProcessor p;
    const auto& params = p.getParameters();
    // The count must match before params is indexed by the table's positions.
    ASSERT_EQ ((size_t) params.size(), cases.size());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.id);
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterID(), c.id); // in layout order
        EXPECT_EQ (param->getName (64), c.name);
        // Every parameter carries version hint 1.
        EXPECT_EQ (param->getVersionHint(), 1);

        const auto& range = param->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start);
        EXPECT_FLOAT_EQ (range.end, c.end);
        EXPECT_FLOAT_EQ (range.interval, c.interval);
        EXPECT_FLOAT_EQ (range.skew, c.skew);
        // getDefaultValue is normalised, so it is converted back to plain units before it is
        // compared with the table.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getDefaultValue()), c.defaultValue);
        EXPECT_EQ (textOf (p, c.id, c.sample), c.text);
    }

    // Index 0 is the mode choice, 10 the auto level switch and 11 the bypass, which the processor
    // must also report as its bypass parameter.
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (params[0]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[10]), nullptr);
    EXPECT_EQ (p.getBypassParameter(), params[11]);
}

// Checks texts at the range ends and special points: low keep below 20 Hz and a gate of 0 both
// read Off.
TEST (DriveParameters, ValueTextsAtTheirEdges)
{
    struct Case { const char* id; float value; const char* text; };
    const Case cases[] {
        { "lowkeep", 19.9f, "Off" }, { "lowkeep", 20.0f, "20 Hz" }, { "lowkeep", 300.0f, "300 Hz" },
        { "gate", 0.0f, "Off" }, { "gate", 1.0f, "-30 dB" }, { "gate", 0.01f, "-80 dB" },
        { "bits", 16.0f, "16 bit" },
        { "crushrate", 11025.0f, "11.0 kHz" }, { "crushrate", 48000.0f, "48.0 kHz" },
        { "mode", 0.0f, "Tape" }, { "mode", 1.0f, "Overdrive" }, { "mode", 3.0f, "Crush" },
    };

    DriveProcessor p;
    for (auto c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " " << c.value);
        EXPECT_EQ (textOf (p, c.id, c.value), c.text);
    }

    // The crush rate knob reads 8 kHz at its middle.
    EXPECT_NEAR (parameter (p, "crushrate").convertFrom0to1 (0.5f), 8000.0f, 1.0f);
}

// Every preset must set its listed values and return every other parameter to its layout default.
TEST (DriveParameters, PresetsApplyOverTheDefaults)
{
    // Layout defaults of every parameter except bypass, which presets leave alone.
    const std::map<std::string, float> defaults {
        { "mode", 1 }, { "drive", 18 }, { "tone", 0.5f }, { "level", 0 }, { "mix", 1 }, { "bias", 0 },
        { "lowkeep", 0 }, { "gate", 0 }, { "bits", 8 }, { "crushrate", 12000 }, { "autolevel", 1 },
    };

    struct Case { const char* name; std::map<std::string, float> values; };
    // Presets in program order; each lists only the values it sets apart from the defaults above.
    const std::vector<Case> presets {
        { "Warm Tape", { { "mode", 0 }, { "drive", 12 }, { "tone", 0.45f }, { "mix", 1 } } },
        { "Edge of Breakup", { { "mode", 1 }, { "drive", 18 }, { "tone", 0.7f } } },
        { "Blues Crunch", { { "mode", 1 }, { "drive", 30 }, { "tone", 0.5f }, { "bias", 0.1f } } },
        { "Fuzz Wall", { { "mode", 2 }, { "drive", 50 }, { "tone", 0.45f }, { "gate", 1 } } },
        { "Broken Speaker", { { "mode", 2 }, { "drive", 42 }, { "bias", 0.4f }, { "tone", 0.25f }, { "gate", 0.6f } } },
        { "Bass Grit", { { "mode", 1 }, { "drive", 24 }, { "lowkeep", 120 }, { "tone", 0.55f } } },
        { "Drum Smash", { { "mode", 0 }, { "drive", 36 }, { "mix", 0.35f }, { "tone", 0.6f } } },
        { "8-Bit", { { "mode", 3 }, { "drive", 6 }, { "bits", 6 }, { "crushrate", 11025 }, { "tone", 0.55f } } },
    };

    DriveProcessor p;
    ASSERT_EQ (p.getNumPrograms(), (int) presets.size());
    // Bypass is turned on once, so the final check can see it survive every program change.
    set (p, "bypass", 1.0f);

    // Every preset after the busiest one, so leftovers would show.
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        SCOPED_TRACE (presets[(size_t) i].name);
        setBusy (p, 3);
        // setBusy does not touch level or auto level, so they are moved off their defaults here.
        set (p, "level", 7.0f);
        set (p, "autolevel", 0.0f);
        p.setCurrentProgram (i);

        EXPECT_EQ (p.getProgramName (i), presets[(size_t) i].name);
        EXPECT_EQ (p.getCurrentProgram(), i);

        for (const auto& [id, defaultValue] : defaults)
        {
            const auto listed = presets[(size_t) i].values.find (id);
            const auto expected = listed != presets[(size_t) i].values.end() ? listed->second : defaultValue;
            // The tolerance grows with the value, e.g. 0.12 for 12000 Hz and 1e-5 for anything at
            // or below 1 in magnitude.
            EXPECT_NEAR (plain (p, id.c_str()), expected, 1.0e-5f * std::max (1.0f, std::abs (expected))) << id;
        }
        EXPECT_EQ (plain (p, "bypass"), 1.0f); // kept across program changes
    }
}

// A fresh processor loads program 0, so it holds Warm Tape's values rather than the layout
// defaults.
TEST (DriveProcessor, StartsOnWarmTape)
{
    DriveProcessor p;
    EXPECT_EQ (p.getName(), "Vellmark Drive");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Warm Tape");
    EXPECT_EQ (parameter (p, "mode").getCurrentValueAsText(), "Tape"); // the layout default is Overdrive
    EXPECT_FLOAT_EQ (plain (p, "drive"), 12.0f);
    EXPECT_FLOAT_EQ (plain (p, "tone"), 0.45f);
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.05);
    EXPECT_FALSE (p.acceptsMidi());

    // Drum Smash, then Edge of Breakup: the mix returns to its default.
    p.setCurrentProgram (6);
    EXPECT_FLOAT_EQ (plain (p, "mix"), 0.35f);
    p.setCurrentProgram (1);
    EXPECT_FLOAT_EQ (plain (p, "mix"), 1.0f);
}

// Checks the panel description: title texts, a single auto level toggle, no combo box, and the
// knobs in display order.
TEST (DriveProcessor, DescribesItsPanel)
{
    DriveProcessor p;
    const auto& spec = p.spec;
    EXPECT_STREQ (spec.title, "VELLMARK DRIVE");
    EXPECT_STREQ (spec.subtitle, "TAPE  /  OVERDRIVE  /  FUZZ  /  BIT-CRUSH");
    EXPECT_EQ (spec.comboParamId, nullptr);
    EXPECT_EQ (spec.comboTooltip, nullptr);
    EXPECT_STREQ (spec.sectionLabel, "DRIVE");
    ASSERT_EQ (spec.toggles.size(), 1u);
    EXPECT_STREQ (spec.toggles[0].first, "autolevel");
    EXPECT_STREQ (spec.toggles[0].second, "AUTO LEVEL");

    using vellui::KnobScale;
    struct Case { const char* id; const char* label; KnobScale scale; juce::StringArray choices; };
    // Big knobs, then small knobs, in order; only mode uses stepped labels, one for each choice.
    const std::vector<Case> knobs {
        { "drive", "Drive", KnobScale::minMax, {} }, { "tone", "Tone", KnobScale::zeroToTen, {} },
        { "level", "Level", KnobScale::minMax, {} }, { "mix", "Mix", KnobScale::zeroToTen, {} },
        { "mode", "Mode", KnobScale::stepped, { "TAPE", "OD", "FUZZ", "CRSH" } },
        { "bias", "Bias", KnobScale::bipolar, {} }, { "lowkeep", "Low keep", KnobScale::minMax, {} },
        { "gate", "Gate", KnobScale::zeroToTen, {} }, { "bits", "Bits", KnobScale::minMax, {} },
        { "crushrate", "Rate", KnobScale::minMax, {} },
    };

    // Big and small knobs are joined into one list so they match the table by position.
    std::vector<const pedal::KnobDef*> defs;
    for (auto& k : spec.bigKnobs)
        defs.push_back (&k);
    for (auto& k : spec.smallKnobs)
        defs.push_back (&k);
    ASSERT_EQ (defs.size(), knobs.size());

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        SCOPED_TRACE (knobs[i].id);
        EXPECT_STREQ (defs[i]->id, knobs[i].id);
        EXPECT_STREQ (defs[i]->label, knobs[i].label);
        EXPECT_EQ (defs[i]->scale, knobs[i].scale);
        EXPECT_EQ (defs[i]->choices, knobs[i].choices);
        EXPECT_NE (defs[i]->tooltip, nullptr);
        EXPECT_NE (p.apvts.getParameter (defs[i]->id), nullptr);
    }
    EXPECT_STREQ (spec.bigKnobs[0].tooltip, "How hard the signal is pushed, 0 to 60 dB.");
    EXPECT_STREQ (spec.smallKnobs[2].tooltip, "Keeps lows below this clean, so bass and kick stay tight. 0 = off.");

    // Bits and Rate are dimmed unless the mode is Crush.
    ASSERT_EQ (spec.dims.size(), 2u);
    const char* dimmed[] = { "bits", "crushrate" };
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_STREQ (spec.dims[i].knobId, dimmed[i]);
        EXPECT_STREQ (spec.dims[i].paramId, "mode");
        EXPECT_EQ (spec.dims[i].value, 3);
        // With dimWhenEqual false, a knob is dimmed while mode differs from 3, not while it equals
        // it.
        EXPECT_FALSE (spec.dims[i].dimWhenEqual);
    }
}

// Saves a preset with edits on top and checks that a second processor restores the program number
// and every parameter.
TEST (DriveProcessor, StateRoundTrip)
{
    DriveProcessor a;
    // Program 4 followed by three edits, so the restored values differ from both the defaults and
    // the preset.
    a.setCurrentProgram (4);
    set (a, "level", -6.0f);
    set (a, "autolevel", 0.0f);
    set (a, "crushrate", 22050.0f);
    juce::MemoryBlock blob;
    a.getStateInformation (blob);

    DriveProcessor b;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (b.getCurrentProgram(), 4);
    // Goes through a's parameters and looks each up by id in b, so the check also covers bypass,
    // which presets never touch.
    for (auto* param : a.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        SCOPED_TRACE (ranged->getParameterID());
        EXPECT_FLOAT_EQ (plain (b, ranged->getParameterID().toRawUTF8()), plain (a, ranged->getParameterID().toRawUTF8()));
    }

    // A foreign or broken blob changes nothing.
    const char broken[] = "VC2!\x05\0\0\0<ECH";
    // The whole array is passed, trailing terminator included; the program and the edited level
    // must stay as they were.
    b.setStateInformation (broken, (int) sizeof (broken));
    EXPECT_EQ (b.getCurrentProgram(), 4);
    EXPECT_FLOAT_EQ (plain (b, "level"), -6.0f);
}

// Builds an oversampler with the same two stages on its own and requires the processor to report
// its latency at both a low and a high sample rate.
TEST (DriveProcessor, ReportsTheOversamplersLatency)
{
    // Two 2x half-band equiripple stages: 0.05 / -90 dB up and 0.06 / -75 dB
    // down, then 0.1 / -80 dB up and 0.12 / -65 dB down; integer latency.
    juce::dsp::Oversampling<float> reference (2);
    reference.clearOversamplingStages();
    reference.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, 0.05f, -90.0f, 0.06f, -75.0f);
    reference.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, 0.1f, -80.0f, 0.12f, -65.0f);
    reference.setUsingIntegerLatency (true);
    reference.initProcessing (512);
    // Rounded to an int because integer latency is requested; a delay of zero would make the test
    // meaningless.
    const auto expected = (int) std::lround (reference.getLatencyInSamples());
    ASSERT_GT (expected, 0);

    for (double rate : { 44100.0, 192000.0 })
    {
        DriveProcessor p;
        p.prepareToPlay (rate, 256);
        EXPECT_EQ (p.getLatencySamples(), expected);

        // Bypassed, the output is the input delayed by exactly that.
        set (p, "bypass", 1.0f);
        // Seeds 7 and 8 give the two channels different noise.
        auto left = noise (3000, 0.5f, 7), right = noise (3000, 0.5f, 8);
        const auto inLeft = left;
        // 3000 samples in 256-sample blocks, so the delay must carry across block edges.
        processInBlocks (p, left, right, { 256 });
        // Exact equality means the bypass path may not scale or filter the samples, and the first
        // expected outputs must be zero.
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_EQ (left[i], i < (size_t) expected ? 0.0f : inLeft[i - (size_t) expected]) << i;
    }
}

// For each of the four modes, a run in 512-sample blocks is the reference, and runs with other
// splits must match it bit for bit.
TEST (DriveProcessor, OutputDoesNotDependOnTheBlockSplit)
{
    const auto inLeft = noise (30000, 0.7f, 9), inRight = noise (30000, 0.7f, 10);
    // The splits cover single samples, odd sizes, blocks above the prepared 512, one long block
    // and an empty block.
    const std::vector<std::vector<int>> splits { { 1, 7, 100, 513, 2000, 64 }, { 4096 }, { 333, 0, 1 } };

    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE (mode);
        DriveProcessor reference;
        setBusy (reference, mode);
        reference.prepareToPlay (48000.0, 512);
        auto expectedLeft = inLeft, expectedRight = inRight;
        processInBlocks (reference, expectedLeft, expectedRight, { 512 });

        for (const auto& split : splits)
        {
            DriveProcessor p;
            setBusy (p, mode);
            p.prepareToPlay (48000.0, 512); // blocks longer than this are processed in chunks
            auto left = inLeft, right = inRight;
            processInBlocks (p, left, right, split);
            // Exact vector equality, so any state tied to where blocks start shows up as a
            // mismatch.
            EXPECT_EQ (left, expectedLeft);
            EXPECT_EQ (right, expectedRight);
        }
    }
}

TEST (DriveProcessor, BypassAndAutoLevelSwitchesReachTheSound)
{
    // Each switch, flipped from where a fresh pedal has it, must change what
    // comes out: bypass on gives the dry input, auto level off leaves the
    // driven signal at its own loudness.
    const auto in = noise (24000, 0.3f, 17);

    // For each switch, the flipped run must differ from the unflipped one by at least 30% of the
    // unflipped output's rms.
    for (const char* id : { "bypass", "autolevel" })
    {
        SCOPED_TRACE (id);
        std::vector<float> out[2];

        for (int flipped = 0; flipped < 2; ++flipped)
        {
            DriveProcessor p;
            set (p, "drive", 36.0f);
            if (flipped == 1)
                set (p, id, 1.0f - plain (p, id));
            p.prepareToPlay (48000.0, 512);
            // Both channels get the same noise, and only the left is kept.
            auto left = in, right = in;
            processInBlocks (p, left, right, { 512 });
            out[flipped] = left;
        }

        std::vector<float> difference (in.size());
        for (size_t i = 0; i < in.size(); ++i)
            difference[i] = out[1][i] - out[0][i];

        // Over the last quarter second, well after any glide.
        EXPECT_GT (vellmark::test::rms (difference, 12000, in.size()), 0.3f * vellmark::test::rms (out[0], 12000, in.size()));
    }
}

// Moves one crush knob at a time against a Crush-mode run with loaded settings and requires a
// difference of at least 10% of that run's rms.
TEST (DriveProcessor, CrushKnobsReachTheSound)
{
    // In Crush mode each crush knob, moved away from where a fresh pedal has
    // it (8 bits at 12 kHz), changes what comes out.
    const std::pair<const char*, float> moved[] { { "bits", 2.0f }, { "crushrate", 2000.0f } };

    const auto in = noise (24000, 0.3f, 18);

    // Builds a fresh pedal in mode 3, moves one parameter unless id is null, and returns the
    // processed left channel.
    const auto run = [&] (const char* id, float value)
    {
        DriveProcessor p;
        set (p, "mode", 3.0f);
        if (id != nullptr)
            set (p, id, value);
        p.prepareToPlay (48000.0, 512);
        auto left = in, right = in;
        processInBlocks (p, left, right, { 512 });
        return left;
    };

    const auto plainOut = run (nullptr, 0.0f);

    for (const auto& [id, value] : moved)
    {
        SCOPED_TRACE (id);
        const auto out = run (id, value);
        std::vector<float> difference (in.size());
        for (size_t i = 0; i < in.size(); ++i)
            difference[i] = out[i] - plainOut[i];

        // Measured over samples 12000 to 24000, the second half of the signal.
        EXPECT_GT (vellmark::test::rms (difference, 12000, in.size()), 0.1f * vellmark::test::rms (plainOut, 12000, in.size()));
    }
}

TEST (DriveProcessor, GateKnobReachesTheSound)
{
    // Quiet hiss (about -45 dB) passes with the gate off; with the gate up
    // (threshold -30 dB) it fades it away.
    const auto in = noise (24000, 0.01f, 19);
    std::vector<float> out[2];

    for (int up = 0; up < 2; ++up)
    {
        DriveProcessor p;
        // The loop index doubles as the gate value: 0 is off, 1 is fully up.
        set (p, "gate", (float) up);
        p.prepareToPlay (48000.0, 512);
        auto left = in, right = in;
        processInBlocks (p, left, right, { 512 });
        out[up] = left;
    }

    // Below a tenth of the ungated rms means at least 20 dB quieter.
    EXPECT_LT (vellmark::test::rms (out[1], 12000, in.size()), 0.1f * vellmark::test::rms (out[0], 12000, in.size()));
}

// Covers use outside the normal flow: processing before prepare, a prepared block size of 0, and
// an empty block.
TEST (DriveProcessor, MendsUnpreparedAndDegenerateUse)
{
    // Before any prepare: the audio passes untouched and the lamp is published.
    {
        DriveProcessor p;
        // The meter is set to a nonzero value first, so the reset to 0 can be seen.
        p.meter = 0.5f;
        auto left = noise (300, 0.5f, 11), right = noise (300, 0.5f, 12);
        const auto inLeft = left, inRight = right;
        processInBlocks (p, left, right, { 300 });
        EXPECT_EQ (left, inLeft);
        EXPECT_EQ (right, inRight);
        EXPECT_EQ (p.meter.load(), 0.0f);
    }

    // Prepared with a block size of 0: processes as if prepared for single
    // samples, which gives what any other size gives.
    {
        const auto in = noise (2000, 0.5f, 13);
        DriveProcessor zero, normal;
        // Both run in 700-sample blocks, longer than either prepared size.
        zero.prepareToPlay (48000.0, 0);
        normal.prepareToPlay (48000.0, 512);
        auto left = in, right = in, expectedLeft = in, expectedRight = in;
        processInBlocks (zero, left, right, { 700 });
        processInBlocks (normal, expectedLeft, expectedRight, { 700 });
        // Only the left channel is compared.
        EXPECT_EQ (left, expectedLeft);
    }

    // An empty block still publishes the lamp, as it stands.
    {
        DriveProcessor p;
        p.prepareToPlay (48000.0, 64);
        auto left = noise (2000, 0.5f, 14), right = left;
        processInBlocks (p, left, right, { 64 });
        const auto lamp = p.meter.load();
        // After loud noise the lamp must exceed 0.1, so the later check cannot pass on a plain
        // zero.
        ASSERT_GT (lamp, 0.1f);

        // -1 lies outside the 0..1 range the meter keeps, so the check proves the empty block
        // wrote the earlier value back.
        p.meter = -1.0f;
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        p.processBlock (empty, midi);
        EXPECT_EQ (p.meter.load(), lamp);
    }
}

// A mono processor's output must equal the left channel of a stereo one fed the same signal on
// both sides.
TEST (DriveProcessor, MonoOutputIsTheLeftOfEqualSides)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());

    DriveProcessor p, stereo;
    // Set before prepare; a false return means the layout was refused.
    ASSERT_TRUE (p.setBusesLayout (mono));
    setBusy (p, 1);
    setBusy (stereo, 1);
    p.prepareToPlay (48000.0, 256);
    stereo.prepareToPlay (48000.0, 256);

    const auto in = noise (4000, 0.5f, 14);
    juce::AudioBuffer<float> buffer (1, (int) in.size());
    buffer.copyFrom (0, 0, in.data(), (int) in.size());
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += 256)
    {
        // Each view points into the one buffer at an offset, so processing fills it in place 256
        // samples at a time.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 1, start, std::min (256, buffer.getNumSamples() - start));
        p.processBlock (view, midi);
    }

    auto left = in, right = in;
    processInBlocks (stereo, left, right, { 256 });
    // Exact equality, so the mono path must match the stereo left channel sample for sample.
    EXPECT_EQ (std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + in.size()), left);
}

// Counts heap allocations in one processBlock call per mode, with a block longer than prepared, so
// chunked processing is covered too.
TEST (DriveProcessor, ProcessBlockDoesNotAllocate)
{
    DriveProcessor p;
    setBusy (p, 3);
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 1500); // longer than prepared: chunks
    juce::MidiBuffer midi;

    for (int mode = 0; mode < 4; ++mode)
    {
        // Mode changes before each counted call, so picking up a new mode inside processBlock must
        // not allocate either.
        set (p, "mode", (float) mode);
        // The noise and copies are made before the counter exists, so they are not counted.
        auto in = noise (1500, 0.5f, mode);
        buffer.copyFrom (0, 0, in.data(), 1500);
        buffer.copyFrom (1, 0, in.data(), 1500);

        // Counts only while in scope, which covers just the processBlock call.
        vellmark::test::ScopedAllocationCounter allocations;
        p.processBlock (buffer, midi);
        EXPECT_EQ (allocations.count(), 0u) << mode;
    }
}

// Every knob at an extreme, with noise peaking at 8 (about +18 dB over full scale), at four rates;
// every output must stay finite and the meter within 0..1.
TEST (DriveProcessor, LoudNoiseStaysFiniteInEveryModeAndRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int mode = 0; mode < 4; ++mode)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, mode " << mode);
            DriveProcessor p;
            set (p, "mode", (float) mode);
            set (p, "drive", 60.0f);
            // Bias alternates sign with the mode, so both extremes are exercised.
            set (p, "bias", mode % 2 == 0 ? 0.5f : -0.5f);
            set (p, "lowkeep", 300.0f);
            set (p, "level", 12.0f);
            set (p, "tone", 1.0f);
            set (p, "gate", 1.0f);
            set (p, "bits", 2.0f);
            set (p, "crushrate", 1000.0f);
            p.prepareToPlay (rate, 512);

            // One eighth of a second at each rate, e.g. 5512 samples at 44.1 kHz.
            auto left = noise ((int) (rate / 8), 8.0f, 15), right = noise ((int) (rate / 8), 8.0f, 16);
            processInBlocks (p, left, right, { 512 });

            for (size_t i = 0; i < left.size(); ++i)
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << i;

            const auto lamp = p.meter.load();
            EXPECT_TRUE (lamp >= 0.0f && lamp <= 1.0f);
        }
    }
}
