/*
 * Google Test checks for SweepProcessor, covering its parameter layout and value texts, the sync
 * beat table, the preset table, the pedal's UI description, block-size independence, that each
 * control changes the output, that host position drives the LFO, stability without allocation at
 * many sample rates, and state round-trips. Three helpers do the shared work: one reads plain
 * parameter values, one sets parameters in plain units through the host-notifying path, and one
 * renders stereo vectors through processBlock in cycling block sizes. Tests that render build a
 * fresh SweepProcessor for each run, so no filter or LFO state carries from one case to the next.
 */
#include "sweep/SweepProcessor.h"
#include "sweep/tests/SweepTestSignals.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FakePlayHead.h"

#include <gtest/gtest.h>

using vellmark::test::FakePlayHead;
using vellmark::test::noise;

namespace
{
// Reads the denormalised value straight from the parameter's atomic, so cutoff comes back in Hz
// and sync as a choice index, not in 0 to 1.
float plain (SweepProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

void set (SweepProcessor& p, const char* id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    // setValueNotifyingHost takes a 0-to-1 value, so the plain value is converted first; set (p,
    // "sync", 10) therefore selects choice index 10.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Runs stereo audio through processBlock in blocks of the given sizes (cycled).
void render (SweepProcessor& p, std::vector<float>& left, std::vector<float>& right, const std::vector<int>& sizes)
{
    juce::MidiBuffer midi;
    size_t start = 0;
    for (size_t b = 0; start < left.size(); ++b)
    {
        // Block sizes repeat cyclically and the last block is cut to what remains; a zero entry
        // passes an empty block, and the loop still advances because b moves on.
        const auto n = std::min ((size_t) sizes[b % sizes.size()], left.size() - start);
        float* channels[] = { left.data() + start, right.data() + start };
        // The buffer refers to the vectors' own memory, so processBlock writes its output back
        // into left and right in place.
        juce::AudioBuffer<float> view (channels, 2, (int) n);
        p.processBlock (view, midi);
        start += n;
    }
}
} // namespace

TEST (SweepParameters, LayoutTable)
{
    struct Case
    {
        const char* id; const char* name; float start, end, defaultValue;
        std::vector<std::pair<float, const char*>> texts; // plain value, text
    };

    const std::vector<Case> cases {
        { "mode", "Mode", 0, 2, 0, { { 0, "Low-pass" }, { 1, "Band-pass" }, { 2, "High-pass" } } },
        { "cutoff", "Cutoff", 20, 18000, 800, { { 20, "20 Hz" }, { 800, "800 Hz" }, { 999.5f, "999.5 Hz" }, { 1000, "1.00 kHz" }, { 1234, "1.23 kHz" }, { 18000, "18.00 kHz" } } },
        { "resonance", "Resonance", 0, 1, 0.3f, { { 0.55f, "55 %" } } },
        { "envelope", "Envelope", -1, 1, 0, { { 0.7f, "+70 %" }, { -1, "-100 %" }, { 0, "0 %" } } },
        { "sens", "Speed", 0, 1, 0.5f, { { 0.85f, "85 %" } } },
        { "sync", "Sync", 0, 12, 0, { { 0, "Free" }, { 1, "4 bars" }, { 2, "2 bars" }, { 3, "1 bar" }, { 4, "1/2" }, { 5, "1/4D" }, { 6, "1/4" },
                                      { 7, "1/4T" }, { 8, "1/8D" }, { 9, "1/8" }, { 10, "1/8T" }, { 11, "1/16" }, { 12, "1/16T" } } },
        { "rate", "Rate", 0.05f, 20, 0.5f, { { 2.5f, "2.50 Hz" }, { 0.05f, "0.05 Hz" }, { 9.5f, "9.50 Hz" }, { 12.5f, "12.5 Hz" }, { 20, "20 Hz" } } },
        { "depth", "Depth", 0, 1, 0, { { 1, "100 %" } } },
        { "shape", "Shape", 0, 3, 0, { { 0, "Sine" }, { 1, "Triangle" }, { 2, "Square" }, { 3, "Random" } } },
        { "drive", "Drive", 0, 1, 0.1f, { { 0.4f, "40 %" } } },
        { "mix", "Mix", 0, 1, 1, { { 0.5f, "50 %" } } },
        { "output", "Output", -24, 6, 0, { { 6, "+6.0 dB" }, { -12.5f, "-12.5 dB" }, { 0, "0.0 dB" } } },
        { "bypass", "Bypass", 0, 1, 0, {} },
    };

    SweepProcessor sweep;
    const auto& parameters = sweep.getParameters();
    // Parameters are compared by index below, so both the count and the order of the layout must
    // match this table.
    ASSERT_EQ (parameters.size(), (int) cases.size());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), c.id);
        EXPECT_EQ (p->getName (64), c.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, c.start);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, c.end);
        // getDefaultValue is normalised, so it is converted back to plain units before it is
        // compared with the table.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), c.defaultValue, 1e-4f);

        for (const auto& [value, text] : c.texts)
            EXPECT_EQ (p->getText (p->convertTo0to1 (value), 2), text) << value;
    }

    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (sweep.apvts.getParameter ("sync")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (sweep.apvts.getParameter ("bypass")), nullptr);
    EXPECT_EQ (sweep.getBypassParameter(), sweep.apvts.getParameter ("bypass"));

    // The knobs' middle positions.
    EXPECT_NEAR (sweep.apvts.getParameter ("cutoff")->convertFrom0to1 (0.5f), 800.0f, 0.05f);
    // A linear 20–18000 range would give 9010 Hz at the middle, so the cutoff range is skewed. For
    // rate, 1.0 equals sqrt (0.05 × 20), which is the value a logarithmic mapping gives at its
    // midpoint.
    EXPECT_NEAR (sweep.apvts.getParameter ("rate")->convertFrom0to1 (0.5f), 1.0f, 1e-4f);
}

TEST (SweepParameters, SyncTableMatchesItsChoices)
{
    // These values line up index by index with the sync choices: 0 for Free, negative entries for
    // the bar lengths, and quarter-note lengths after that, such as 1.5 for a dotted quarter and
    // 1/6 for a sixteenth triplet.
    const std::vector<double> beats { 0, -4, -2, -1, 2, 1.5, 1, 2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0 };
    ASSERT_EQ (vellmark::sweep::kSyncBeats.size(), beats.size());
    for (size_t i = 0; i < beats.size(); ++i)
        EXPECT_DOUBLE_EQ (vellmark::sweep::kSyncBeats[i], beats[i]) << i;

    SweepProcessor sweep;
    auto* sync = dynamic_cast<juce::AudioParameterChoice*> (sweep.apvts.getParameter ("sync"));
    ASSERT_NE (sync, nullptr);
    EXPECT_EQ (sync->choices.size(), (int) beats.size());
}

TEST (SweepPresets, TableAndDefaults)
{
    struct Case { const char* name; std::vector<std::pair<const char*, float>> values; };

    // Every parameter a preset leaves out is at its default.
    const std::vector<std::pair<const char*, float>> defaults {
        { "mode", 0 }, { "cutoff", 800 }, { "resonance", 0.3f }, { "envelope", 0 }, { "sens", 0.5f }, { "sync", 0 },
        { "rate", 0.5f }, { "depth", 0 }, { "shape", 0 }, { "drive", 0.1f }, { "mix", 1 }, { "output", 0 }
    };

    const std::vector<Case> cases {
        { "Funk Quack", { { "mode", 1 }, { "cutoff", 450 }, { "resonance", 0.55f }, { "envelope", 0.7f }, { "sens", 0.85f } } },
        { "Acid Squelch", { { "mode", 0 }, { "cutoff", 250 }, { "resonance", 0.85f }, { "envelope", 0.9f }, { "sens", 0.7f }, { "drive", 0.4f } } },
        { "Slow Sweep", { { "mode", 0 }, { "cutoff", 900 }, { "resonance", 0.35f }, { "sync", 1 }, { "depth", 0.6f }, { "shape", 0 } } },
        { "Tempo Chop", { { "mode", 0 }, { "cutoff", 300 }, { "resonance", 0.2f }, { "sync", 9 }, { "depth", 1 }, { "shape", 2 } } },
        { "Telephone", { { "mode", 1 }, { "cutoff", 1200 }, { "resonance", 0.3f }, { "drive", 0.3f } } },
        { "Dub Siren Lowpass", { { "mode", 0 }, { "cutoff", 600 }, { "resonance", 0.7f }, { "sync", 4 }, { "depth", 0.5f }, { "shape", 1 } } },
        { "Random Steps", { { "mode", 1 }, { "cutoff", 1500 }, { "resonance", 0.5f }, { "sync", 11 }, { "depth", 0.7f }, { "shape", 3 } } },
        { "Thin Riser", { { "mode", 2 }, { "cutoff", 120 }, { "resonance", 0.4f } } },
    };

    SweepProcessor sweep;

    // A new pedal is on "Funk Quack": band-pass, although the layout's mode default is low-pass.
    EXPECT_EQ (sweep.getCurrentProgram(), 0);
    EXPECT_EQ (sweep.apvts.getParameter ("mode")->getCurrentValueAsText(), "Band-pass");
    EXPECT_FLOAT_EQ (plain (sweep, "cutoff"), 450.0f);
    EXPECT_FLOAT_EQ (plain (sweep, "envelope"), 0.7f);

    ASSERT_EQ (sweep.getNumPrograms(), (int) cases.size());
    // Bypass is switched on before any preset is loaded, and the check at the end of the loop
    // shows that loading a preset leaves bypass alone.
    set (sweep, "bypass", 1.0f);

    // Visit them in reverse so each preset is applied over another one.
    for (int i = (int) cases.size() - 1; i >= 0; --i)
    {
        const auto& c = cases[(size_t) i];
        SCOPED_TRACE (c.name);
        EXPECT_EQ (sweep.getProgramName (i), c.name);
        sweep.setCurrentProgram (i);
        EXPECT_EQ (sweep.getCurrentProgram(), i);

        // Each default pair is copied by value, so overriding value with the preset's entry never
        // alters the defaults table for the next preset.
        for (auto [id, value] : defaults)
        {
            for (const auto& [presetId, presetValue] : c.values)
                if (juce::String (presetId) == id)
                    value = presetValue;
            // The tolerance is relative plus a tiny absolute part, so zero values must match
            // almost exactly, while cutoff 450 may be off by about 0.0045.
            EXPECT_NEAR (plain (sweep, id), value, std::abs (value) * 1e-5f + 1e-6f) << id;
        }
        EXPECT_FLOAT_EQ (plain (sweep, "bypass"), 1.0f);
    }
}

TEST (SweepPedal, Description)
{
    SweepProcessor sweep;
    const auto& spec = sweep.spec;

    EXPECT_EQ (sweep.getName(), "Vellmark Sweep");
    EXPECT_DOUBLE_EQ (sweep.getTailLengthSeconds(), 0.1);
    EXPECT_STREQ (spec.title, "VELLMARK SWEEP");
    EXPECT_STREQ (spec.subtitle, "LADDER FILTER  /  ENVELOPE  /  LFO");
    EXPECT_STREQ (spec.comboParamId, "sync");
    EXPECT_STREQ (spec.sectionLabel, "LFO SYNC");
    EXPECT_STREQ (spec.comboTooltip, "Free: the Rate knob sets the LFO speed. A note value: the LFO locks to the song.");
    EXPECT_TRUE (spec.toggles.empty());

    // The only dimming rule ties the rate knob to sync value 0 with dimWhenEqual false, which fits
    // the rate tooltip's "dimmed while Sync follows the song tempo".
    ASSERT_EQ (spec.dims.size(), 1u);
    EXPECT_STREQ (spec.dims[0].knobId, "rate");
    EXPECT_STREQ (spec.dims[0].paramId, "sync");
    EXPECT_EQ (spec.dims[0].value, 0);
    EXPECT_FALSE (spec.dims[0].dimWhenEqual);

    struct Knob { const char* id; const char* label; vellui::KnobScale scale; juce::StringArray choices; const char* tooltip; };
    using S = vellui::KnobScale;
    const std::vector<Knob> big {
        { "cutoff", "Cutoff", S::minMax, {}, "Where the filter sits, 20 Hz to 18 kHz." },
        { "resonance", "Resonance", S::zeroToTen, {}, "Peak at the cutoff; whistles near the top." },
        { "envelope", "Envelope", S::bipolar, {}, "How far your playing level pushes the cutoff, up (+) or down (-). Auto-wah." },
        { "mix", "Mix", S::zeroToTen, {}, "10 = filtered only. Below 5 the filter blends over the dry signal." },
    };
    const std::vector<Knob> small {
        { "mode", "Mode", S::stepped, { "LP", "BP", "HP" }, "Low-pass (dark), band-pass (vocal), high-pass (thin)." },
        { "sens", "Speed", S::zeroToTen, {}, "How quickly the envelope follows your playing." },
        { "rate", "Rate", S::minMax, {}, "LFO speed in Hz. Dimmed while Sync follows the song tempo." },
        { "depth", "Depth", S::zeroToTen, {}, "How far the LFO sweeps the cutoff (up to 3 octaves each way)." },
        { "shape", "Shape", S::stepped, { "SIN", "TRI", "SQR", "RND" }, "LFO wave. Square chops, random steps." },
        { "drive", "Drive", S::zeroToTen, {}, "Saturation into the filter, for grit." },
    };

    auto check = [] (const pedal::KnobDef& actual, const Knob& expected)
    {
        SCOPED_TRACE (expected.id);
        EXPECT_STREQ (actual.id, expected.id);
        EXPECT_STREQ (actual.label, expected.label);
        EXPECT_EQ (actual.scale, expected.scale);
        EXPECT_EQ (actual.choices, expected.choices);
        EXPECT_STREQ (actual.tooltip, expected.tooltip);
    };

    for (size_t i = 0; i < big.size(); ++i)
        check (spec.bigKnobs[i], big[i]);
    // The small-knob count is asserted before indexing, whereas the big knobs are compared only by
    // their first four entries.
    ASSERT_EQ (spec.smallKnobs.size(), small.size());
    for (size_t i = 0; i < small.size(); ++i)
        check (spec.smallKnobs[i], small[i]);
}

TEST (SweepPedal, SameOutputHoweverTheInputIsSplit)
{
    const auto input = noise (48000, 11, 0.6f);

    auto renderWith = [&] (const std::vector<int>& sizes)
    {
        SweepProcessor sweep;
        sweep.setCurrentProgram (6); // "Random Steps": envelope, synced LFO, smoothing
        set (sweep, "envelope", -0.6f);
        // The maximum block size is 4096, the largest block any of the three renders uses.
        sweep.prepareToPlay (48000.0, 4096);
        auto left = input, right = input;
        // The right channel is an inverted half-level copy, so a mix-up between channels would
        // change the result.
        for (auto& v : right)
            v *= -0.5f;
        render (sweep, left, right, sizes);
        // Right is appended to left so that a single comparison covers both channels.
        left.insert (left.end(), right.begin(), right.end());
        return left;
    };

    const auto whole = renderWith ({ 4096 });
    // EXPECT_EQ on float vectors demands bit-identical output, including for one-sample and empty
    // blocks.
    EXPECT_EQ (whole, renderWith ({ 1, 7, 64, 333, 0, 512, 2 }));
    EXPECT_EQ (whole, renderWith ({ 100 }));
}

TEST (SweepPedal, EveryKnobAndSwitchReachesTheSound)
{
    // Each control moved away from where a fresh pedal has it (its first
    // preset, a band-pass) changes what comes out. The LFO and the envelope
    // are given some depth, so their own knobs count.
    const std::pair<const char*, float> moved[] {
        { "mode", 2.0f }, { "cutoff", 300.0f }, { "resonance", 0.9f }, { "envelope", -0.8f }, { "sens", 0.9f },
        { "sync", 4.0f }, { "rate", 5.0f }, { "depth", 1.0f }, { "shape", 2.0f }, { "drive", 1.0f },
        { "mix", 0.3f }, { "output", -12.0f }, { "bypass", 1.0f },
    };

    const auto input = noise (24000, 3, 0.6f);

    const auto run = [&] (const char* id, float value)
    {
        SweepProcessor sweep;
        set (sweep, "envelope", 0.5f);
        set (sweep, "depth", 0.5f);
        // A null id gives the baseline run, with only envelope and depth raised.
        if (id != nullptr)
            set (sweep, id, value);
        sweep.prepareToPlay (48000.0, 512);
        auto left = input, right = input;
        render (sweep, left, right, { 512 });
        return left;
    };

    const auto plainOut = run (nullptr, 0.0f);
    double level = 0.0;
    for (auto v : plainOut)
        level += (double) v * v;

    for (const auto& [id, value] : moved)
    {
        SCOPED_TRACE (id);
        const auto out = run (id, value);
        double difference = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
            difference += juce::square ((double) out[i] - plainOut[i]);
        // The change must carry at least 1e-4 of the baseline energy, about −40 dB; only the left
        // channel is compared.
        EXPECT_GT (difference, 1.0e-4 * level);
    }
}

TEST (SweepPedal, HostPositionReachesTheLfo)
{
    // 1/4 at 120 BPM, sine over its whole depth. At a quarter-note position of
    // 10.25 the phase is 0.25 (sine at its top); stopped, the LFO starts at 0.
    auto lampAfter = [] (bool playing)
    {
        SweepProcessor sweep;
        // Program 7 ("Thin Riser") leaves envelope at 0, so only the LFO moves the cutoff that the
        // meter reports.
        sweep.setCurrentProgram (7);
        set (sweep, "sync", 6);
        set (sweep, "depth", 1.0f);
        FakePlayHead head;
        head.position = FakePlayHead::playing (120.0, 10.25);
        head.position->setIsPlaying (playing);
        sweep.setPlayHead (&head);
        // 480 samples at 48 kHz are 10 ms. At 120 BPM a quarter note lasts 0.5 s, so the phase
        // advances 0.02: from 0.25 to 0.27 while playing, and from 0 to 0.02 while stopped.
        sweep.prepareToPlay (48000.0, 480);

        juce::AudioBuffer<float> buffer (2, 480);
        // Silent input keeps the envelope out of the reading.
        buffer.clear();
        juce::MidiBuffer midi;
        sweep.processBlock (buffer, midi);
        return sweep.meter.load();
    };

    // 10 ms on, the modulation is close to 3 octaves × sin (2π × 0.27).
    EXPECT_NEAR (lampAfter (true), 0.5f + 3.0f * std::sin (2.0f * 3.14159265f * 0.27f) / 8.0f, 0.015f);
    // The expected value treats the meter as 0.5 plus octaves / 8, so a full 3-octave swing spans
    // 0.125 to 0.875.
    EXPECT_NEAR (lampAfter (false), 0.5f + 3.0f * std::sin (2.0f * 3.14159265f * 0.02f) / 8.0f, 0.015f);
}

TEST (SweepPedal, LoudNoiseAtEveryRateStaysFiniteWithoutAllocating)
{
    // An amplitude of 4 drives the input far beyond full scale. The loops below give 8 rates × 8
    // programs × 2 settings, 128 runs in all.
    const auto loud = noise (8192, 17, 4.0f);

    for (const double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        for (int program = 0; program < 8; ++program)
        {
            for (const bool extreme : { false, true })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, program " << program << (extreme ? ", extreme" : ""));
                SweepProcessor sweep;
                sweep.setCurrentProgram (program);
                if (extreme)
                {
                    for (const auto& [id, value] : { std::pair { "resonance", 1.0f }, { "drive", 1.0f }, { "envelope", 1.0f },
                                                     { "depth", 1.0f }, { "cutoff", 18000.0f }, { "output", 6.0f }, { "rate", 20.0f } })
                        set (sweep, id, value);
                }

                FakePlayHead head;
                // A fast 400 BPM tempo is used, and the position moves 0.05 quarter notes per
                // block at the setPpqPosition call in the loop.
                head.position = FakePlayHead::playing (400.0, 3.7);
                sweep.setPlayHead (&head);
                sweep.prepareToPlay (rate, 512);

                juce::AudioBuffer<float> buffer (2, 512);
                juce::MidiBuffer midi;
                float peak = 0.0f;
                bool finite = true;

                // Counting starts after prepareToPlay, so only processBlock and the checks inside
                // the loop must make no allocations.
                vellmark::test::ScopedAllocationCounter allocations;
                for (int block = 0; block < 16; ++block)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.copyFrom (ch, 0, loud.data() + (block * 512 + ch * 97) % (8192 - 512), 512);
                    head.position->setPpqPosition (3.7 + block * 0.05);
                    sweep.processBlock (buffer, midi);

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 512; ++i)
                        {
                            finite = finite && std::isfinite (buffer.getSample (ch, i));
                            peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
                        }
                }
                EXPECT_EQ (allocations.count(), 0u);
                EXPECT_TRUE (finite);
                // The peak check is only a loose bound that catches runaway output, not a level
                // check.
                EXPECT_LT (peak, 100.0f);
                EXPECT_GE (sweep.meter.load(), 0.0f);
                EXPECT_LE (sweep.meter.load(), 1.0f);
            }
        }
    }
}

TEST (SweepPedal, StateRoundTripKeepsProgramAndKnobs)
{
    SweepProcessor sweep;
    sweep.setCurrentProgram (3);
    set (sweep, "cutoff", 1234.0f);
    set (sweep, "sync", 10);

    juce::MemoryBlock blob;
    sweep.getStateInformation (blob);

    SweepProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    // The restored processor reports program 3 but keeps the edited cutoff of 1234 instead of the
    // preset's 300, so restoring does not reapply the preset. Shape 2 is the preset's own value
    // and survives untouched.
    EXPECT_EQ (restored.getCurrentProgram(), 3);
    EXPECT_NEAR (plain (restored, "cutoff"), 1234.0f, 0.01f);
    EXPECT_FLOAT_EQ (plain (restored, "sync"), 10.0f);
    EXPECT_FLOAT_EQ (plain (restored, "shape"), 2.0f);
}
