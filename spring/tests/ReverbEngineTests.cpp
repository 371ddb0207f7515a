#include "spring/ReverbEngine.h"
#include "spring/tests/ReverbTestSignals.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace vellmark::test;
using vellmark::reverb::Engine;
using vellmark::reverb::Params;

namespace
{
constexpr double sr = 48000.0;
constexpr size_t second = 48000;

const char* typeName (int type)
{
    static const char* names[] = { "spring", "plate", "hall", "shimmer" };
    return names[type];
}

Stereo concatenated (const Stereo& a, const Stereo& b)
{
    Stereo s = a;
    s.left.insert (s.left.end(), b.left.begin(), b.left.end());
    s.right.insert (s.right.end(), b.right.begin(), b.right.end());
    return s;
}

Stereo slice (const Stereo& s, size_t from, size_t to)
{
    Stereo r;
    r.left.assign (s.left.begin() + (long) from, s.left.begin() + (long) to);
    r.right.assign (s.right.begin() + (long) from, s.right.begin() + (long) to);
    return r;
}

double maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    double m = 0.0;
    for (size_t i = from; i < std::min (a.size(), b.size()); ++i)
        m = std::max (m, (double) std::abs (a[i] - b[i]));
    return m;
}

class ReverbEngineTest : public ::testing::Test
{
protected:
    juce::ScopedNoDenormals noDenormals;
};
} // namespace

TEST_F (ReverbEngineTest, ImpulseIsSilentUntilPreDelayAndFirstReflectionThenDecays)
{
    // First reflection in samples: the spring's early tap (a third of its
    // main tap), the network's shortest line on each side plus two samples.
    struct Case
    {
        int type;
        float predelayMs;
        double leftTap, rightTap;
    };

    const double spring[] = { 0.33 * 0.0371 * sr, 0.33 * 0.0433 * sr };
    const double plate[] = { 0.0113 * sr + 2.0, 0.0149 * sr + 2.0 };
    const double hall[] = { 0.0293 * sr + 2.0, 0.0371 * sr + 2.0 };

    const Case cases[] = {
        { 0, 0.0f, spring[0], spring[1] }, { 0, 40.0f, spring[0], spring[1] },
        { 1, 0.0f, plate[0], plate[1] },   { 1, 25.0f, plate[0], plate[1] },
        { 2, 0.0f, hall[0], hall[1] },     { 2, 60.0f, hall[0], hall[1] },
        { 3, 0.0f, hall[0], hall[1] },     { 3, 10.0f, hall[0], hall[1] },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << typeName (c.type) << ", pre-delay " << c.predelayMs << " ms");

        Engine engine;
        engine.prepare (sr, 512);
        auto p = wetOnly (c.type);
        p.predelay = c.predelayMs;
        p.decay = 1.0f;

        const auto out = rendered (engine, impulse (2 * second), p);
        const auto pre = c.predelayMs * 0.001 * sr;

        // Exactly silent before the reflection (the four-point reads reach a
        // few samples ahead of their distance), sounding right at it.
        const std::pair<const std::vector<float>*, double> sides[] = { { &out.left, c.leftTap }, { &out.right, c.rightTap } };
        for (auto [side, tap] : sides)
        {
            const auto first = firstNonZero (*side);
            EXPECT_GE (first, (int) (pre + tap) - 6);
            EXPECT_LE (first, (int) (pre + tap) + 3);
        }

        // Then a tail that dies away.
        const auto early = rms (out, second / 10, second / 10 * 3);
        const auto late = rms (out, second / 10 * 15, second / 10 * 17);
        EXPECT_GT (early, 1.0e-4);
        EXPECT_LT (late, early * 0.1);
    }
}

TEST_F (ReverbEngineTest, PreDelayGlidesToANewKnobValue)
{
    // The knob goes from 0 to 200 ms, then an impulse follows after some
    // silence. The read distance glides from 1 sample towards 1 + 200 ms
    // along a 100 ms one-pole; the impulse is read back once the distance,
    // still growing, has been caught up by its age, and reaches the plate's
    // left output a line later.
    const double target = 0.2 * sr + 1.0, k100 = 1.0 - std::exp (-1.0 / (0.1 * sr));
    const double lineTap = 0.0113 * sr + 2.0;

    auto arrival = [&] (size_t silence)
    {
        double distance = 1.0;
        for (size_t n = 0; n < silence; ++n)
            distance += (target - distance) * k100;
        for (int age = 0;; ++age)
        {
            distance += (target - distance) * k100;
            if (distance <= age + 1.0)
                return age + lineTap;
        }
    };

    for (size_t silence : { second / 10, 2 * second }) // mid-glide, and long after
    {
        SCOPED_TRACE (testing::Message() << silence << " samples of silence after the change");
        Engine engine;
        engine.prepare (sr, 512);
        auto p = wetOnly (1);
        p.decay = 1.0f;
        rendered (engine, Stereo (512), p); // starts at 0 ms

        p.predelay = 200.0f;
        auto input = Stereo (silence + second);
        input.left[silence] = input.right[silence] = 1.0f;
        const auto out = rendered (engine, input, p);

        // The four-point reads reach a few samples ahead of their distance.
        const auto expected = arrival (silence) + (double) silence;
        EXPECT_GE (firstNonZero (out.left), (int) expected - 6);
        EXPECT_LE (firstNonZero (out.left), (int) expected + 3);
    }
}

TEST_F (ReverbEngineTest, NetworkTailFallsSixtyDecibelsPerDecayTime)
{
    // Every line loses 60 dB after `decay` seconds of circulation; with the
    // damping wide open the tail's level falls at that rate.
    for (int type : { 1, 2, 3 })
    {
        for (float decay : { 0.8f, 1.6f })
        {
            SCOPED_TRACE (testing::Message() << typeName (type) << ", decay " << decay);

            Engine engine;
            engine.prepare (sr, 512);
            auto p = wetOnly (type);
            p.decay = decay;

            auto signal = concatenated (noise (second / 10, 0.5f), Stereo (3 * second));
            render (engine, signal, p);

            const auto from = second / 10 + (size_t) (0.25 * decay * sr);
            const auto to = second / 10 + (size_t) (0.75 * decay * sr);
            const auto window = second / 20;
            const auto drop = decibels (rms (signal, from, from + window) / rms (signal, to, to + window));

            // Half a decay time apart: 30 dB expected.
            EXPECT_GT (drop, 26.0);
            EXPECT_LT (drop, 36.0);
        }
    }
}

TEST_F (ReverbEngineTest, SpringLoopDriveIsLimitedBetweenItsShortestAndLongestSpring)
{
    // Drive 0.001^(0.04 / decay) held within 0.55 … 0.97: every decay below
    // about 0.46 s sounds alike, and so does every decay above about 9.07 s.
    struct Case
    {
        float a, b;
        bool same;
    };

    for (auto c : { Case { 0.2f, 0.45f, true }, Case { 9.2f, 20.0f, true }, Case { 2.5f, 20.0f, false }, Case { 0.2f, 0.5f, false } })
    {
        SCOPED_TRACE (testing::Message() << c.a << " s against " << c.b << " s");

        auto run = [] (float decay)
        {
            Engine engine;
            engine.prepare (sr, 512);
            auto p = wetOnly (0);
            p.decay = decay;
            return rendered (engine, concatenated (noise (second / 10, 0.5f), Stereo (second)), p);
        };

        const auto a = run (c.a);
        const auto b = run (c.b);
        EXPECT_EQ (a.left == b.left && a.right == b.right, c.same);
    }
}

TEST_F (ReverbEngineTest, FreezeHoldsTheNetworkTailAndTakesNoNewInput)
{
    for (int type : { 1, 2, 3 })
    {
        SCOPED_TRACE (typeName (type));

        Engine withInput, withoutInput;
        withInput.prepare (sr, 512);
        withoutInput.prepare (sr, 512);

        auto p = wetOnly (type);
        p.decay = 1.0f;
        p.mod = 0.5f;
        p.tone = 0.3f;

        // Load the tail and freeze it; once the input has faded (20 ms
        // smoothing), one engine gets loud noise and the other silence.
        const auto burst = noise (second / 2, 0.5f, 3);
        rendered (withInput, burst, p);
        rendered (withoutInput, burst, p);

        p.freeze = true;
        rendered (withInput, Stereo (second / 2), p);
        rendered (withoutInput, Stereo (second / 2), p);

        const auto loud = rendered (withInput, noise (4 * second, 0.9f, 4), p);
        const auto quiet = rendered (withoutInput, Stereo (4 * second), p);

        EXPECT_LT (maxDifference (loud.left, quiet.left), 1.0e-6);
        EXPECT_LT (maxDifference (loud.right, quiet.right), 1.0e-6);

        // A decay of 1 s would have taken 180 dB off between these windows.
        const auto held = decibels (rms (quiet, 3 * second, 3 * second + second / 2) / rms (quiet, second / 2, second));
        EXPECT_GT (held, -1.5);
        EXPECT_LT (held, 1.5);
        EXPECT_GT (rms (quiet, 3 * second, 4 * second), 1.0e-3);
    }
}

TEST_F (ReverbEngineTest, FreezeOnTheSpringRingsAtTheLongestDecayAndStillDiesAway)
{
    auto run = [] (bool freeze, float decay)
    {
        Engine engine;
        engine.prepare (sr, 512);
        auto p = wetOnly (0);
        p.decay = 2.0f;
        auto signal = noise (second / 4, 0.5f);
        render (engine, signal, p);

        p.freeze = freeze;
        p.decay = decay;
        return rendered (engine, Stereo (6 * second), p);
    };

    const auto frozen = run (true, 2.0f);
    const auto longest = run (false, 20.0f);

    EXPECT_EQ (frozen.left, longest.left);
    EXPECT_EQ (frozen.right, longest.right);
    EXPECT_LT (rms (frozen, 5 * second, 6 * second), rms (frozen, 0, second) * 0.5);
}

TEST_F (ReverbEngineTest, ShimmerAddsAnOctaveAboveTheHall)
{
    // The network is linear and, without modulation, makes no new
    // frequencies; the shimmer path reads its output at twice the speed.
    auto powerAt = [] (const std::vector<float>& x, size_t from, double hz)
    {
        const auto w = 2.0 * M_PI * hz / sr;
        double re = 0.0, im = 0.0;
        for (size_t i = from; i < x.size(); ++i)
        {
            re += x[i] * std::cos (w * (double) i);
            im += x[i] * std::sin (w * (double) i);
        }
        return re * re + im * im;
    };

    Stereo tone (second);
    for (size_t i = 0; i < tone.size(); ++i)
        tone.left[i] = tone.right[i] = 0.3f * (float) std::sin (2.0 * M_PI * 400.0 * (double) i / sr);

    double octaveToFundamental[2];
    for (int type : { 2, 3 })
    {
        Engine engine;
        engine.prepare (sr, 512);
        auto p = wetOnly (type);
        p.decay = 3.0f;
        const auto out = rendered (engine, tone, p);
        octaveToFundamental[type - 2] = powerAt (out.left, second / 2, 800.0) / powerAt (out.left, second / 2, 400.0);
    }

    EXPECT_LT (octaveToFundamental[0], 1.0e-4);
    EXPECT_GT (octaveToFundamental[1], 1.0e-2);
}

TEST_F (ReverbEngineTest, LowCutAndToneShapeTheTail)
{
    // Half a second of a sine, then the tail.
    auto sine = [] (double hz)
    {
        Stereo s (second);
        for (size_t i = 0; i < s.size() / 2; ++i)
            s.left[i] = s.right[i] = 0.3f * (float) std::sin (2.0 * M_PI * hz * (double) i / sr);
        return s;
    };

    auto wetLevel = [] (const Stereo& input, int type, float lowcut, float tone)
    {
        Engine engine;
        engine.prepare (sr, 512);
        auto p = wetOnly (type);
        p.lowcut = lowcut;
        p.tone = tone;
        const auto out = rendered (engine, input, p);
        return rms (out, second / 2 + second / 10, second);
    };

    const auto low = sine (50.0);
    const auto high = sine (7000.0);

    for (int type : { 0, 1, 2 })
    {
        SCOPED_TRACE (typeName (type));

        // Two one-pole high-passes at 600 Hz take about 40 dB off 50 Hz.
        EXPECT_LT (decibels (wetLevel (low, type, 600.0f, 1.0f) / wetLevel (low, type, 20.0f, 1.0f)), -25.0);

        // A dark tone damps high notes as the tail goes round.
        EXPECT_LT (decibels (wetLevel (high, type, 20.0f, 0.0f) / wetLevel (high, type, 20.0f, 1.0f)), -10.0);
    }
}

TEST_F (ReverbEngineTest, BypassStopsFeedingTheTailAndLetsItRingOut)
{
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (typeName (type));

        Engine fed, silent;
        fed.prepare (sr, 512);
        silent.prepare (sr, 512);

        Params p;
        p.type = type;
        p.mix = 0.5f;
        p.decay = 1.5f;

        const auto burst = noise (second, 0.5f, 5);
        rendered (fed, burst, p);
        rendered (silent, burst, p);

        // Bypassed: after the 20 ms fades one engine gets noise, the other
        // silence. The noise passes at full level and adds nothing to the tail.
        p.engaged = false;
        rendered (fed, Stereo (second / 4), p);
        rendered (silent, Stereo (second / 4), p);

        const auto input = noise (second, 0.5f, 6);
        const auto withInput = rendered (fed, input, p);
        const auto tailOnly = rendered (silent, Stereo (second), p);

        for (size_t i = 0; i < second; i += 97)
        {
            ASSERT_NEAR (withInput.left[i] - input.left[i], tailOnly.left[i], 1.0e-6) << i;
            ASSERT_NEAR (withInput.right[i] - input.right[i], tailOnly.right[i], 1.0e-6) << i;
        }

        // The tail keeps sounding and dies away.
        const auto ring = rms (tailOnly, 0, second / 10);
        EXPECT_GT (ring, 1.0e-3);
        EXPECT_LT (rms (tailOnly, second - second / 10, second), ring);
    }
}

TEST_F (ReverbEngineTest, MixLawWhileEngaged)
{
    // Dry min(2 (1 - mix), 1), wet min(2 mix, 1).
    struct Case
    {
        float mix, dry, wet;
    };

    const auto input = noise (second / 2, 0.5f, 7);

    for (int type : { 0, 2 })
    {
        Params p;
        p.type = type;
        p.mix = 1.0f;

        Engine reference;
        reference.prepare (sr, 512);
        const auto wet = rendered (reference, input, p);

        for (auto c : { Case { 0.0f, 1.0f, 0.0f }, Case { 0.25f, 1.0f, 0.5f }, Case { 0.5f, 1.0f, 1.0f },
                        Case { 0.75f, 0.5f, 1.0f }, Case { 1.0f, 0.0f, 1.0f } })
        {
            SCOPED_TRACE (testing::Message() << typeName (type) << ", mix " << c.mix);

            Engine engine;
            engine.prepare (sr, 512);
            p.mix = c.mix;
            const auto out = rendered (engine, input, p);

            for (size_t i = 0; i < input.size(); i += 31)
            {
                ASSERT_NEAR (out.left[i], c.dry * input.left[i] + c.wet * wet.left[i], 1.0e-5) << i;
                ASSERT_NEAR (out.right[i], c.dry * input.right[i] + c.wet * wet.right[i], 1.0e-5) << i;
            }
        }
    }
}

TEST_F (ReverbEngineTest, BypassedDryIsFullAndOutputLevelAppliesInBothStates)
{
    // Bypassed: dry at full level whatever the mix, the ringing tail at the
    // wet gain; the output level scales everything, engaged or not.
    struct Case
    {
        bool engaged;
        float mix, outputDb, dry, wet, gain;
    };

    const Case cases[] = {
        { false, 0.25f, 0.0f, 1.0f, 0.5f, 1.0f },
        { false, 0.75f, 0.0f, 1.0f, 1.0f, 1.0f },
        { false, 1.0f, -6.0f, 1.0f, 1.0f, 0.5011872f },
        { true, 0.75f, -6.0f, 0.5f, 1.0f, 0.5011872f },
        { true, 0.5f, 6.0f, 1.0f, 1.0f, 1.9952623f },
        { true, 0.5f, -40.0f, 1.0f, 1.0f, 0.0158489f }, // below -36 dB holds at -36 dB
        { false, 0.5f, 20.0f, 1.0f, 1.0f, 3.9810717f }, // above +12 dB holds at +12 dB
    };

    const auto loadTail = noise (second / 2, 0.5f, 8);
    const auto input = noise (second, 0.5f, 9);

    // A hall loaded with a tail, at mix 1 and 0 dB.
    Engine loaded;
    loaded.prepare (sr, 512);
    Params p;
    p.type = 2;
    p.mix = 1.0f;
    rendered (loaded, loadTail, p);

    // The wet signal alone: engaged at mix 1 the output is the wet; bypassed
    // it is the input plus the ringing tail.
    auto tailOf = [&] (bool engaged)
    {
        auto engine = loaded;
        auto q = p;
        q.engaged = engaged;
        auto out = rendered (engine, input, q);
        if (! engaged)
            for (size_t i = 0; i < out.size(); ++i)
            {
                out.left[i] -= input.left[i];
                out.right[i] -= input.right[i];
            }
        return out;
    };

    const Stereo tails[] = { tailOf (false), tailOf (true) };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.engaged ? "engaged" : "bypassed") << ", mix " << c.mix << ", " << c.outputDb << " dB");

        auto engine = loaded;
        auto q = p;
        q.mix = c.mix;
        q.output = c.outputDb;
        q.engaged = c.engaged;
        const auto out = rendered (engine, input, q);
        const auto& tail = tails[c.engaged ? 1 : 0];

        for (size_t i = second / 4; i < second; i += 53)
        {
            const auto expected = c.gain * (c.dry * input.left[i] + c.wet * tail.left[i]);
            // Float smoothers settle to within about 3e-5 of their target.
            ASSERT_NEAR (out.left[i], expected, 1.0e-4 * (1.0 + std::abs (expected))) << i;
        }
    }
}

TEST_F (ReverbEngineTest, FirstBlockStartsAtTheTargetsWithoutGlides)
{
    Engine engine;
    engine.prepare (sr, 512);
    Params p;
    p.type = 1;
    p.mix = 0.0f;
    p.output = -12.0f;

    auto signal = noise (64, 0.5f);
    const auto input = signal;
    render (engine, signal, p);

    // Mix 0: the dry alone, at the output gain from the very first sample.
    for (size_t i = 0; i < signal.size(); ++i)
        ASSERT_FLOAT_EQ (signal.left[i], input.left[i] * 0.25118864f) << i;
}

TEST_F (ReverbEngineTest, WidthScalesTheWetSide)
{
    auto run = [] (float width)
    {
        Engine engine;
        engine.prepare (sr, 512);
        auto p = wetOnly (2);
        p.width = width;
        return rendered (engine, noise (second / 4, 0.5f), p);
    };

    const auto mono = run (0.0f);
    EXPECT_EQ (mono.left, mono.right);

    const auto normal = run (1.0f);
    const auto wide = run (1.5f);
    for (size_t i = 0; i < normal.size(); i += 17)
        ASSERT_NEAR (wide.left[i] - wide.right[i], 1.5f * (normal.left[i] - normal.right[i]), 1.0e-5) << i;
}

TEST_F (ReverbEngineTest, WidthFollowsItsKnobWhileTheReverbSounds)
{
    // The knob is turned half way through a wet-only plate. The wet pair does
    // not depend on the width, so against a run held at width 1 the side
    // shows the width in force; 150 ms after the turn it is the new value.
    const auto input = noise (second, 0.5f, 12);
    const size_t turn = second / 2;

    Engine held;
    held.prepare (sr, 512);
    const auto unit = rendered (held, input, wetOnly (1));

    for (auto [from, to] : { std::pair { 1.5f, 0.0f }, std::pair { 0.0f, 1.5f } })
    {
        SCOPED_TRACE (testing::Message() << "width " << from << " to " << to);

        Engine engine;
        engine.prepare (sr, 512);
        auto p = wetOnly (1);
        p.width = from;
        rendered (engine, slice (input, 0, turn), p);
        p.width = to;
        const auto out = rendered (engine, slice (input, turn, second), p);

        // Least squares of the side against the held run's side.
        double cross = 0.0, power = 0.0;
        for (size_t i = second / 20 * 3; i < second / 4; ++i)
        {
            const double side = out.left[i] - out.right[i], unitSide = unit.left[turn + i] - unit.right[turn + i];
            cross += side * unitSide;
            power += unitSide * unitSide;
        }

        ASSERT_GT (power, 1.0e-3);
        EXPECT_NEAR (cross / power, to, 0.005);
    }
}

TEST_F (ReverbEngineTest, MonoOutputIsTheLeftOfAStereoRunOnTheSameInput)
{
    const auto input = noise (second / 2, 0.5f, 11);

    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (typeName (type));
        Params p;
        p.type = type;
        p.mix = 0.6f;

        Engine stereoEngine, monoEngine;
        stereoEngine.prepare (sr, 512);
        monoEngine.prepare (sr, 512);

        auto stereo = input;
        stereo.right = stereo.left;
        render (stereoEngine, stereo, p);

        auto mono = input.left;
        for (size_t start = 0; start < mono.size(); start += 512)
            monoEngine.process (mono.data() + start, nullptr, (int) std::min<size_t> (512, mono.size() - start), p);

        EXPECT_EQ (mono, stereo.left);
        EXPECT_EQ (monoEngine.lamp, stereoEngine.lamp);
    }
}

TEST_F (ReverbEngineTest, OutputDoesNotDependOnHowTheInputIsSplit)
{
    const auto input = concatenated (noise (second / 3, 0.7f, 12), Stereo (second / 3));

    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (typeName (type));
        Params p;
        p.type = type;
        p.mix = 0.7f;
        p.predelay = 12.0f;
        p.mod = 0.8f;

        auto run = [&] (std::vector<int> pattern)
        {
            Engine engine;
            engine.prepare (sr, 32); // chunks of 64: longer blocks run in pieces
            EXPECT_EQ (engine.chunkSize(), 64);

            auto s = input;
            size_t start = 0;
            for (size_t k = 0; start < s.size(); ++k)
            {
                const auto n = (int) std::min<size_t> ((size_t) pattern[k % pattern.size()], s.size() - start);
                engine.process (s.left.data() + start, s.right.data() + start, n, p);
                start += (size_t) n;
            }
            return s;
        };

        const auto whole = run ({ 100000 });
        for (const auto& pattern : std::vector<std::vector<int>> { { 200 }, { 1, 63, 64, 65, 0, 7 }, { 512, 3 } })
        {
            const auto split = run (pattern);
            EXPECT_EQ (split.left, whole.left);
            EXPECT_EQ (split.right, whole.right);
        }
    }
}

TEST_F (ReverbEngineTest, APrepareClearsTheTail)
{
    // After a prepare, silence in gives silence out, whatever rang before.
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (typeName (type));
        Engine engine;
        engine.prepare (sr, 512);
        const auto p = wetOnly (type);
        rendered (engine, noise (second / 2, 0.9f), p);

        engine.prepare (sr, 512);
        const auto out = rendered (engine, Stereo (second / 4), p);
        EXPECT_EQ (rms (out, 0, out.size()), 0.0);
    }
}

TEST_F (ReverbEngineTest, BeforePreparationABlockPassesUnchanged)
{
    Engine engine;
    EXPECT_EQ (engine.chunkSize(), 0);

    auto signal = noise (300, 0.5f);
    const auto input = signal;
    engine.process (signal.left.data(), signal.right.data(), 300, Params {});
    engine.process (signal.left.data(), nullptr, 300, Params {});

    EXPECT_EQ (signal.left, input.left);
    EXPECT_EQ (signal.right, input.right);
    EXPECT_EQ (engine.lamp, 0.0f);
}

TEST_F (ReverbEngineTest, LampFollowsTheWetMid)
{
    Engine engine;
    engine.prepare (sr, 512);
    auto p = wetOnly (1);
    p.decay = 0.3f;

    rendered (engine, noise (second / 2, 0.9f), p);
    EXPECT_GT (engine.lamp, 0.1f);
    EXPECT_LE (engine.lamp, 1.0f);

    rendered (engine, Stereo (2 * second), p);
    EXPECT_LT (engine.lamp, 1.0e-3f);
}

TEST_F (ReverbEngineTest, RateChangeResizesAndKeepsThePhases)
{
    Engine engine;
    engine.prepare (96000.0, 512);
    auto p = wetOnly (3);
    p.mod = 1.0f;

    rendered (engine, noise (20011, 0.5f), p);
    EXPECT_GT (engine.shimmerWrite, 16384);

    float phases[Engine::numLines];
    std::copy (std::begin (engine.lfoPhase), std::end (engine.lfoPhase), phases);
    const auto springPhase = engine.springPhase;

    engine.prepare (44100.0, 256);
    EXPECT_EQ (engine.shimmerBuffer.size(), 16384u);                  // smallest power of two >= 8820
    EXPECT_EQ (engine.lines[0].buffer.size(), (size_t) (0.13f * 44100.0f) + 4);
    EXPECT_TRUE (std::equal (std::begin (phases), std::end (phases), std::begin (engine.lfoPhase)));
    EXPECT_EQ (engine.springPhase, springPhase);

    auto out = rendered (engine, noise (44100, 0.5f), p);
    EXPECT_GE (engine.shimmerWrite, 0);
    EXPECT_LT (engine.shimmerWrite, 16384);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;
    EXPECT_GT (rms (out, 0, out.size()), 1.0e-3);
}
