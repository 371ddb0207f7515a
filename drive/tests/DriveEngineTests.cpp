#include "drive/DriveEngine.h"
#include "drive/tests/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <set>

using vellmark::drive::Crusher;
using vellmark::drive::Engine;
using vellmark::drive::Settings;
using vellmark::test::noise;
using vellmark::test::rms;
using vellmark::test::sine;

namespace
{
constexpr double rate = 48000.0;

// Runs an engine over a stereo (or, with an empty right, mono) signal in
// blocks, with flush-to-zero on as the block driver has it.
struct Rig
{
    explicit Rig (int maxBlock = 512) { engine.prepare (rate, maxBlock); }

    void process (std::vector<float>& left, std::vector<float>& right, const Settings& s, int block = 512)
    {
        juce::ScopedNoDenormals noDenormals;
        const auto n = (int) left.size();

        for (int start = 0; start < n; start += block)
        {
            const auto count = std::min (block, n - start);
            engine.process (left.data() + start, right.empty() ? nullptr : right.data() + start, count, s);
        }
    }

    // Processes a copy of a mono signal as both channels; returns the left.
    std::vector<float> both (std::vector<float> x, const Settings& s, int block = 512)
    {
        auto right = x;
        process (x, right, s, block);
        return x;
    }

    Engine engine;
};

std::vector<float> delayed (const std::vector<float>& x, int samples)
{
    std::vector<float> y (x.size(), 0.0f);
    for (size_t i = (size_t) samples; i < x.size(); ++i)
        y[i] = x[i - (size_t) samples];
    return y;
}

// The low band that Low keep splits off: two cascaded one-pole low-passes.
std::vector<float> keptLows (const std::vector<float>& x, float hz)
{
    const auto k = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * hz / rate));
    std::vector<float> low (x.size());
    float s1 = 0.0f, s2 = 0.0f;
    for (size_t i = 0; i < x.size(); ++i)
    {
        s1 += (x[i] - s1) * k;
        s2 += (s1 - s2) * k;
        low[i] = s2;
    }
    return low;
}

Settings loudSettings (int mode)
{
    Settings s;
    s.mode = mode;
    s.drive = 40.0f;
    s.bias = 0.2f;
    s.lowkeep = 120.0f;
    s.level = -24.0f;
    s.gate = 1.0f;
    return s;
}
} // namespace

TEST (DriveShapers, FollowTheirCurves)
{
    for (float u : { -10.0f, -2.0f, -0.5f, -0.01f, 0.0f, 0.01f, 0.3f, 1.0f, 2.0f, 10.0f })
    {
        SCOPED_TRACE (u);
        EXPECT_NEAR (vellmark::drive::tapeShape (u), std::tanh (0.8 * u), 1.0e-6);
        EXPECT_NEAR (vellmark::drive::overdriveShape (u),
                     u >= 0.0f ? std::tanh ((double) u) : std::tanh (0.75 * u) / 0.75 * 0.9, 1.0e-6);

        const double v = std::clamp (1.5 * u, -3.0, 3.0);
        EXPECT_NEAR (vellmark::drive::fuzzShape (u), 0.9 * v * (27.0 + v * v) / (27.0 + 9.0 * v * v), 1.0e-6);
    }

    // Fuzz is flat at 0.9 from |1.5 u| = 3 on.
    EXPECT_FLOAT_EQ (vellmark::drive::fuzzShape (2.0f), 0.9f);
    EXPECT_FLOAT_EQ (vellmark::drive::fuzzShape (-50.0f), -0.9f);

    float worst = 0.0f;
    for (int i = -40000; i <= 40000; ++i)
    {
        const auto x = (float) i * 0.0005f;
        const auto t = vellmark::drive::fastTanh (x);
        worst = std::max (worst, std::abs (t - (float) std::tanh ((double) x)));
        ASSERT_LE (std::abs (t), 1.0f);
    }
    EXPECT_LT (worst, 5.0e-7f);
}

TEST (DriveCrusher, TwoBitsGiveFiveLevels)
{
    std::vector<float> x (2001);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = -10.0f + 0.01f * (float) i;

    Crusher crusher;
    float* channels[] = { x.data() };
    crusher.process (channels, 1, (int) x.size(), 0.0f, 1.0f, 2.0f); // hold 1, 2^(2 - 1) steps

    const std::set<float> levels (x.begin(), x.end());
    EXPECT_EQ (levels, (std::set<float> { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f }));
}

TEST (DriveCrusher, HoldsForTheHoldLengthAcrossChannelsAndCalls)
{
    // Crush rate 48 kHz at a 48 kHz device: hold length 4; the new value is
    // taken on every fourth oversampled frame, one phase for both channels.
    const float bias = 0.1f, steps = 128.0f; // 8 bits
    std::vector<float> left (12), right (12);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.05f * (float) (i + 1);
        right[i] = -left[i];
    }

    auto quantised = [&] (float x) { return std::round ((float) std::tanh ((double) (x + bias)) * steps) / steps; };
    std::vector<float> expectedLeft, expectedRight;
    for (size_t i = 0; i < left.size(); ++i)
    {
        const auto taken = i < 3 ? -1 : (int) (i - (i + 1) % 4); // frames 3, 7, 11
        expectedLeft.push_back (taken < 0 ? 0.0f : quantised (left[(size_t) taken]));
        expectedRight.push_back (taken < 0 ? 0.0f : quantised (right[(size_t) taken]));
    }

    Crusher crusher;
    float* first[] = { left.data(), right.data() };
    float* second[] = { left.data() + 5, right.data() + 5 };
    crusher.process (first, 2, 5, bias, 4.0f, steps);
    crusher.process (second, 2, 7, bias, 4.0f, steps);

    for (size_t i = 0; i < left.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (left[i], expectedLeft[i], 1.0e-6);
        EXPECT_NEAR (right[i], expectedRight[i], 1.0e-6);
    }
}

TEST (DriveEngine, MixZeroAndBypassGiveTheDryInputDelayedByTheLatency)
{
    struct Case { const char* name; float mix; bool engaged; };

    for (auto c : { Case { "mix 0", 0.0f, true }, Case { "bypass", 1.0f, false } })
    {
        for (int mode = 0; mode < 4; ++mode)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", mode " << mode);
            Rig run;
            ASSERT_GT (run.engine.getLatency(), 0);

            auto s = loudSettings (mode); // level, gate and auto level must not matter
            s.mix = c.mix;
            s.engaged = c.engaged;

            const auto inLeft = noise (12000, 0.8f, 1), inRight = noise (12000, 0.8f, 2);
            auto left = inLeft, right = inRight;
            run.process (left, right, s);

            EXPECT_EQ (left, delayed (inLeft, run.engine.getLatency()));
            EXPECT_EQ (right, delayed (inRight, run.engine.getLatency()));
        }
    }
}

TEST (DriveEngine, BypassFadesToTheDelayedDryWithinAboutTwentyMilliseconds)
{
    Rig run;
    const auto latency = run.engine.getLatency();
    const auto in = noise (24000, 0.5f, 3);
    auto s = loudSettings (1);
    s.level = 0.0f;

    auto left = in;
    juce::ScopedNoDenormals noDenormals;
    run.engine.process (left.data(), nullptr, 4800, s); // 0.1 s engaged
    s.engaged = false;
    run.engine.process (left.data() + 4800, nullptr, 19200, s);

    EXPECT_EQ (run.engine.getLatency(), latency);
    const auto dry = delayed (in, latency);
    EXPECT_GT (std::abs (left[4900] - dry[4900]), 1.0e-3f); // still fading
    for (size_t i = 4800 + 9600; i < in.size(); ++i) // from 0.2 s after the switch
        ASSERT_NEAR (left[i], dry[i], 1.0e-4f) << i;
}

TEST (DriveEngine, HalfMixIsTheSumOfDryAndWet)
{
    const auto in = noise (12000, 0.5f, 4);
    std::vector<float> out[3];
    const float mixes[] = { 0.0f, 0.5f, 1.0f };

    for (int i = 0; i < 3; ++i)
    {
        Rig run;
        auto s = loudSettings (2);
        s.level = 0.0f;
        s.mix = mixes[i];
        out[i] = run.both (in, s);
    }

    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out[1][i], out[0][i] + out[2][i], 1.0e-5f) << i;
}

TEST (DriveEngine, LevelScalesTheOutputByItsDecibelsOverTheWholeKnob)
{
    // Level is the last gain on the wet path: at mix 1 the output is the one
    // at 0 dB times 10^(level / 20), up to the knob's top at +12 dB.
    const auto in = noise (9600, 0.5f, 8);
    Settings s;
    Rig unity;
    const auto reference = unity.both (in, s);
    ASSERT_GT (rms (reference, 0, in.size()), 0.05f);

    struct Case { float level, gain; };

    for (auto c : { Case { -24.0f, 0.0631f }, Case { -6.0f, 0.5012f }, Case { 6.0f, 1.9953f }, Case { 12.0f, 3.9811f } })
    {
        SCOPED_TRACE (testing::Message() << "level " << c.level << " dB");
        s.level = c.level;
        Rig run;
        const auto out = run.both (in, s);

        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR (out[i], reference[i] * c.gain, 1.0e-4f * c.gain + 1.0e-6f) << i;
    }
}

TEST (DriveEngine, LowsBelowLowKeepBypassTheShaper)
{
    // Crush at 2 bits with no drive turns this quiet input into exact silence,
    // so the output is the kept low band alone: two cascaded one-pole
    // low-passes at the Low keep frequency (at most 300 Hz), delayed by the
    // latency. Below 20 Hz the split is off and everything is shaped.
    std::vector<float> in (9600);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.1f * (float) std::sin (0.0065 * (double) i) + 0.05f * (float) std::sin (0.39 * (double) i);

    struct Case { float lowkeep, splitHz; };
    for (auto c : { Case { 300.0f, 300.0f }, Case { 120.0f, 120.0f }, Case { 20.0f, 20.0f }, Case { 500.0f, 300.0f }, Case { 19.0f, 0.0f } })
    {
        SCOPED_TRACE (c.lowkeep);
        Settings s;
        s.mode = vellmark::drive::crush;
        s.bits = 2.0f;
        s.drive = 0.0f;
        s.lowkeep = c.lowkeep;
        s.autoLevel = false;

        Rig run;
        const auto out = run.both (in, s);

        std::vector<float> low (in.size(), 0.0f);
        if (c.splitHz > 0.0f)
        {
            low = keptLows (in, c.splitHz);
            EXPECT_GT (rms (low, 0, low.size()), 0.01f);
        }

        const auto expected = delayed (low, run.engine.getLatency());
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR (out[i], expected[i], 1.0e-6f) << i;
    }
}

TEST (DriveEngine, TurningLowKeepOffLeavesNoLowsBehind)
{
    // A low note with Low keep on, then Low keep off and silence: the output
    // dies away instead of going on with the last lows kept.
    Rig run;
    Settings s;
    s.lowkeep = 120.0f;
    run.both (sine (24000, 0.5f, 80.0, rate), s);

    s.lowkeep = 0.0f;
    const auto out = run.both (std::vector<float> (48000, 0.0f), s);

    float peak = 0.0f;
    for (size_t i = 24000; i < out.size(); ++i)
        peak = std::max (peak, std::abs (out[i]));
    EXPECT_LT (peak, 1.0e-4f);
}

// A prepare (the device started again) forgets the sound before it: with
// Low keep on, silence in gives silence out from the first sample.
TEST (DriveEngine, APrepareLeavesNothingOfTheSoundBefore)
{
    Rig run;
    Settings s;
    s.lowkeep = 120.0f;
    run.both (sine (24000, 0.5f, 80.0, rate), s);

    run.engine.prepare (rate, 512);
    const auto out = run.both (std::vector<float> (24000, 0.0f), s);

    float peak = 0.0f;
    for (const auto v : out)
        peak = std::max (peak, std::abs (v));
    EXPECT_LT (peak, 1.0e-6f);
}

TEST (DriveEngine, CrushRateBelowOneKilohertzActsAsOneKilohertz)
{
    const auto in = noise (4800, 0.5f, 5);
    std::vector<float> out[2];
    const float rates[] = { 1000.0f, 400.0f };

    for (int i = 0; i < 2; ++i)
    {
        Rig run;
        auto s = loudSettings (vellmark::drive::crush);
        s.crushRate = rates[i];
        out[i] = run.both (in, s);
    }

    EXPECT_EQ (out[0], out[1]);
}

TEST (DriveEngine, GateOpensAboveItsThresholdAndClosesBelow)
{
    // The threshold is (gate × 50 − 80) dB on the dry input's envelope;
    // steady levels make the envelope equal to the level.
    struct Case { float gate, level; bool open; };
    const Case cases[] {
        { 1.0f, 0.035f, true },    // -30 dB = 0.0316
        { 1.0f, 0.028f, false },
        { 0.5f, 0.0020f, true },   // -55 dB = 0.00178
        { 0.5f, 0.0015f, false },
        { 0.0f, 0.0f, true },      // off: open even on silence
        { 0.009f, 0.0f, true },    // below 0.01 is off
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (testing::Message() << "gate " << c.gate << ", level " << c.level);
        Rig run;
        Settings s;
        s.gate = c.gate;
        run.both (std::vector<float> (48000, c.level), s);

        if (c.open)
            EXPECT_GT (run.engine.getGateGain(), 0.999f);
        else
            EXPECT_LT (run.engine.getGateGain(), 0.001f);
    }
}

TEST (DriveEngine, ClosedGateSilencesTheWetShareOnlyAndReopensWithinMilliseconds)
{
    Rig run;
    Settings s;
    s.gate = 1.0f;
    s.mix = 0.5f; // dry and wet both at unity

    const auto quiet = sine (48000, 0.02f, 220.0, rate); // envelope about 0.0127, below -30 dB
    const auto out = run.both (quiet, s);
    EXPECT_LT (run.engine.getGateGain(), 1.0e-4f);

    const auto dry = delayed (quiet, run.engine.getLatency());
    for (size_t i = 38400; i < out.size(); ++i)
        ASSERT_NEAR (out[i], dry[i], 1.0e-4f) << i;

    // A loud note opens it: 1 ms attack after the envelope crosses.
    auto loud = sine (480, 0.3f, 220.0, rate);
    run.both (loud, s, 48);
    EXPECT_GT (run.engine.getGateGain(), 0.9f);
}

TEST (DriveEngine, AutoLevelMatchesTheInputLoudness)
{
    const auto in = sine (96000, 0.1f, 220.0, rate);
    const auto inRms = rms (in, 72000, 96000);

    for (bool autoLevel : { true, false })
    {
        SCOPED_TRACE (autoLevel);
        Rig run;
        Settings s;
        s.mode = vellmark::drive::overdrive;
        s.drive = 40.0f;
        s.autoLevel = autoLevel;
        const auto out = run.both (in, s);
        const auto outRms = rms (out, 72000, 96000);

        // The ratio is tracked either way; it acts only with auto level on.
        EXPECT_LT (run.engine.getAutoGain(), 0.3f);

        if (autoLevel)
            EXPECT_NEAR (juce::Decibels::gainToDecibels (outRms / inRms), 0.0f, 1.5f);
        else
            EXPECT_GT (outRms, 4.0f * inRms);
    }
}

TEST (DriveEngine, QuietInputFreezesAutoLevel)
{
    // Three seconds of silence take the averaged dry power from its start,
    // 1e-4, below 1e-7; then a faint and a soft note.
    struct Case { float amplitude; bool frozen; };
    for (auto c : { Case { 1.0e-4f, true }, Case { 0.02f, false } })
    {
        SCOPED_TRACE (c.amplitude);
        Rig run;
        Settings s;
        s.drive = 60.0f;
        run.both (std::vector<float> (144000, 0.0f), s);
        const auto before = run.engine.getAutoGain();

        run.both (sine (24000, c.amplitude, 220.0, rate), s);

        if (c.frozen)
            EXPECT_EQ (run.engine.getAutoGain(), before);
        else
            EXPECT_LT (run.engine.getAutoGain(), 0.5f * before);
    }
}

TEST (DriveEngine, LampFollowsTheLeftWetSignalBeforeLevelAndMix)
{
    auto s = loudSettings (vellmark::drive::tape);
    s.gate = 0.0f;
    s.level = -24.0f;
    s.mix = 0.0f;
    const auto loud = sine (24000, 0.5f, 220.0, rate);
    const std::vector<float> silent (24000, 0.0f);

    {
        Rig run;
        auto left = loud, right = silent;
        run.process (left, right, s);
        EXPECT_GT (run.engine.getLamp(), 0.6f);
        EXPECT_LE (run.engine.getLamp(), 1.0f);

        left = silent;
        right = silent;
        run.process (left, right, s);
        EXPECT_LT (run.engine.getLamp(), 0.01f);
    }
    {
        Rig run; // only the right side plays
        auto left = silent, right = loud;
        run.process (left, right, s);
        EXPECT_LT (run.engine.getLamp(), 0.01f);
    }
    {
        Rig run; // a closed gate darkens it
        auto gated = s;
        gated.gate = 1.0f;
        auto left = sine (24000, 0.02f, 220.0, rate), right = left;
        run.process (left, right, gated);
        EXPECT_LT (run.engine.getLamp(), 0.01f);
    }
}

TEST (DriveEngine, MonoMeasuresTheLeftChannelAlone)
{
    // A mono stream gives what a stereo stream with two equal sides gives on
    // its left: gate and loudness are measured on the one channel.
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE (mode);
        auto s = loudSettings (mode);
        s.level = 0.0f;
        s.mix = 0.7f;
        const auto in = noise (9000, 0.3f, 6);

        Rig stereo, mono;
        const auto expected = stereo.both (in, s);
        auto left = in;
        std::vector<float> none;
        mono.process (left, none, s);

        EXPECT_EQ (left, expected);
        EXPECT_EQ (mono.engine.getLamp(), stereo.engine.getLamp());
    }
}

TEST (DriveEngine, QuietSignalsFollowTheLinearisedPath)
{
    // Small enough for every shaper to be its slope at zero, a sine comes
    // out scaled by: drive gain × slope × DC blocker (12 Hz) × tone tilt
    // (±9 dB about 800 Hz) × low-pass (11 kHz), each a one-pole as given.
    using Complex = std::complex<double>;
    auto onePole = [] (double cornerHz, double hz)
    {
        const auto k = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * cornerHz / rate);
        const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / rate); // z^-1
        return Complex (k) / (1.0 - (1.0 - k) * z);
    };

    struct Case { int mode; float drive, tone; double hz, slope; };
    const Case cases[] {
        { vellmark::drive::tape, 20.0f, 0.5f, 1000.0, 0.8 },
        { vellmark::drive::tape, 0.0f, 1.0f, 8000.0, 0.8 },
        { vellmark::drive::tape, 0.0f, 0.0f, 8000.0, 0.8 },
        { vellmark::drive::tape, 6.0f, 1.0f, 60.0, 0.8 },
        { vellmark::drive::tape, 6.0f, 0.25f, 300.0, 0.8 },
        { vellmark::drive::overdrive, 0.0f, 0.5f, 1000.0, (1.0 + 0.9) / 2.0 }, // slope 1 above zero, 0.9 below
        { vellmark::drive::fuzz, 0.0f, 0.5f, 1000.0, 0.9 * 1.5 },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", drive " << c.drive << ", tone " << c.tone << ", " << c.hz << " Hz");
        Settings s;
        s.mode = c.mode;
        s.drive = c.drive;
        s.tone = c.tone;
        s.autoLevel = false;

        Rig run;
        const auto out = run.both (sine (48000, 1.0e-3f, c.hz, rate), s);

        // The sine's amplitude over the last whole periods.
        const auto periods = (int) std::floor (c.hz * 0.5);
        const auto length = (int) std::lround (periods * rate / c.hz);
        Complex sum;
        for (int i = (int) out.size() - length; i < (int) out.size(); ++i)
            sum += (double) out[(size_t) i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * c.hz * i / rate);
        const auto measured = 2.0 * std::abs (sum) / length / 1.0e-3;

        const auto t = 2.0 * c.tone - 1.0;
        const auto lowGain = std::pow (10.0, -9.0 * t / 20.0), highGain = std::pow (10.0, 9.0 * t / 20.0);
        const auto tiltSplit = onePole (800.0, c.hz);
        const auto expected = std::pow (10.0, c.drive / 20.0) * c.slope
                            * std::abs ((1.0 - onePole (12.0, c.hz)) * (lowGain * tiltSplit + highGain * (1.0 - tiltSplit)) * onePole (11000.0, c.hz));

        EXPECT_NEAR (juce::Decibels::gainToDecibels (measured), juce::Decibels::gainToDecibels (expected), 0.05);
    }
}

TEST (DriveEngine, AutoLevelLiftsAQuietWetPathBySixDecibelsAtMost)
{
    // Two bits of crush with no drive turn this signal's upper part into
    // silence, so the wet path is the kept low band alone: a 200 Hz sine
    // through two 20 Hz one-poles, some 40 dB below the input. Auto level
    // would lift it that much; its ratio stops at 2.
    const auto in = sine (48000, 0.1f, 200.0, rate);
    Settings s;
    s.mode = vellmark::drive::crush;
    s.bits = 2.0f;
    s.drive = 0.0f;
    s.lowkeep = 20.0f;

    Rig run;
    const auto out = run.both (in, s);
    EXPECT_LE (run.engine.getAutoGain(), 2.0f);

    const auto expected = delayed (keptLows (in, 20.0f), run.engine.getLatency());
    ASSERT_LT (rms (expected, 24000, in.size()), 0.02f * rms (in, 24000, in.size()));
    for (size_t i = 24000; i < in.size(); ++i) // the ratio has long reached its limit
        ASSERT_NEAR (out[i], 2.0f * expected[i], 1.0e-5f) << i;
}

TEST (DriveEngine, DriveKnobChangeGlidesOverTwentyMilliseconds)
{
    // A quiet sine keeps the tape shaper linear, so the output's amplitude
    // follows the drive gain: after a step from 0 to 30 dB it rises along a
    // 20 ms one-pole from 1 towards 31.6, however the blocks fall.
    constexpr double hz = 1000.0;
    constexpr int period = 48, step = 9216; // a whole number of blocks
    const auto in = sine (step + 9600, 1.0e-3f, hz, rate);

    Settings s;
    s.mode = vellmark::drive::tape;
    s.autoLevel = false;

    // The sine's amplitude over the period centred on sample `at`.
    auto amplitude = [] (const std::vector<float>& x, int at)
    {
        std::complex<double> sum;
        for (int i = at - period / 2; i < at + period / 2; ++i)
            sum += (double) x[(size_t) i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * hz * i / rate);
        return 2.0 * std::abs (sum) / period;
    };

    // With Low keep on, the band above the split takes the same glide (the
    // kept lows, some 37 dB down at 1 kHz, hardly count).
    struct Case { int block; float lowkeep; };

    for (auto c : { Case { 64, 0.0f }, Case { 512, 0.0f }, Case { 512, 120.0f } })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << c.block << ", low keep " << c.lowkeep);
        s.lowkeep = c.lowkeep;
        Rig run;
        auto left = in, right = in;
        juce::ScopedNoDenormals noDenormals;

        for (int start = 0; start < (int) in.size(); start += c.block)
        {
            s.drive = start < step ? 0.0f : 30.0f;
            run.engine.process (left.data() + start, right.data() + start, std::min (c.block, (int) in.size() - start), s);
        }

        const auto latency = run.engine.getLatency();
        const auto target = std::pow (10.0, 30.0 / 20.0);
        const auto settled = amplitude (left, (int) in.size() - period);
        const auto k = 1.0 - std::exp (-1.0 / (0.02 * rate));

        for (int ms : { 2, 5, 10, 20, 40, 80 })
        {
            SCOPED_TRACE (testing::Message() << ms << " ms after the step");
            const auto n = ms * 48;
            const auto gain = target + (1.0 - target) * std::pow (1.0 - k, n + 1);
            EXPECT_NEAR (amplitude (left, step + latency + n) / settled, gain / target, 0.005);
        }
    }
}
