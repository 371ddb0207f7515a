#include "echo/tests/EchoTestKit.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FakePlayHead.h"

#include <limits>
#include <optional>

using namespace vellmark::test;
using vellmark::echo::Engine;

namespace
{
constexpr double fs = 48000.0;
constexpr float samplesPerMs = 48.0f;

enum : int { analog = 0, tape = 1, clean = 2, pingPong = 3 };

// Plain echoes: no wow, no feedback, wet only, the two sides as they are.
void configure (EchoProcessor& echo, std::initializer_list<std::pair<const char*, float>> values)
{
    setPlain (echo, { { "mode", clean }, { "sync", 0 }, { "wow", 0 }, { "feedback", 0 }, { "mix", 1 }, { "width", 1 } });
    setPlain (echo, values);
    echo.prepareToPlay (fs, 512);
}

Signal impulses (int channels, int length, std::vector<int> at, float height = 1.0f)
{
    auto s = silence (channels, length);
    for (auto& channel : s)
        for (auto i : at)
            channel[(size_t) i] = height;
    return s;
}

Signal noise (int length, int seed, float peak)
{
    juce::Random random (seed);
    auto s = silence (2, length);
    for (auto& channel : s)
        for (auto& x : channel)
            x = (random.nextFloat() * 2.0f - 1.0f) * peak;
    return s;
}

// Where an impulse at sample 0 comes back: the delay plus the two samples
// every read sits further back.
int echoIndex (float ms) { return juce::roundToInt (ms * samplesPerMs) + 2; }

Signal slice (const Signal& s, int from, int to)
{
    Signal part;
    for (auto& channel : s)
        part.emplace_back (channel.begin() + from, channel.begin() + to);
    return part;
}

void append (Signal& to, const Signal& more)
{
    for (size_t c = 0; c < to.size(); ++c)
        to[c].insert (to[c].end(), more[c].begin(), more[c].end());
}

// A ramp in the lines shows the read distance of every sample: the
// Catmull-Rom read is exact on straight lines.
constexpr float rampSlope = 1.0e-3f;

Signal ramp (int length)
{
    auto s = silence (2, length);
    for (int i = 0; i < length; ++i)
        s[0][(size_t) i] = s[1][(size_t) i] = (float) i * rampSlope;
    return s;
}

// How far back a ramp's value at sample i was written.
float distanceOnRamp (int i, float value) { return (float) i - value / rampSlope; }

// What wow and flutter add to the read distance at output sample i: wow at
// 0.55 Hz and flutter, a tenth as deep, at 6.3 Hz starting a quarter cycle on.
float modulationAt (int i, float wowDepth)
{
    const auto t = (double) (i + 1) / fs;
    return (float) (wowDepth * std::sin (2.0 * juce::MathConstants<double>::pi * 0.55 * t)
                    + 0.1 * wowDepth * std::sin (2.0 * juce::MathConstants<double>::pi * (0.25 + 6.3 * t)));
}

// The smallest and largest of a run of values.
struct Span
{
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();

    void widen (float x)
    {
        low = std::min (low, x);
        high = std::max (high, x);
    }
};
} // namespace

TEST (EchoTiming, FreeTimes)
{
    struct Case
    {
        int mode;
        float ms;
    };

    const Case cases[] { { clean, 5 }, { analog, 95 }, { tape, 375 }, { pingPong, 1234.5f }, { clean, 2500 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ms) + " ms in mode " + juce::String (c.mode));
        EchoProcessor echo;
        configure (echo, { { "mode", (float) c.mode }, { "time", c.ms } });

        const auto at = echoIndex (c.ms);
        const auto out = render (echo, impulses (2, at + juce::roundToInt ((3.0f + 0.012f * c.ms) * samplesPerMs) + 100, { 0 }));

        EXPECT_EQ (peakIndex (out[0]), at);
        EXPECT_NEAR (out[0][(size_t) at], 1.0f, 0.02f);
        EXPECT_LT (peakIn (out[0], 0, at - 2), 1e-6f);

        // The right echo comes 3 ms plus 1.2 % of the delay later (width 1);
        // in ping-pong the right side has nothing until the echo crosses.
        if (c.mode == pingPong)
            EXPECT_LT (peakIn (out[1], 0, (int) out[1].size()), 1e-6f);
        else
            EXPECT_NEAR (peakIndex (out[1]), at + (3.0f + 0.012f * c.ms) * samplesPerMs, 1.0f);
    }
}

TEST (EchoTiming, SyncedTimesFollowTheHost)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        int sync;
        std::optional<Info> position; // no play head at all when empty
        float ms;
    };

    auto host = [] (std::optional<double> bpm, int numerator = 4, int denominator = 4)
    {
        Info info;
        if (bpm)
            info.setBpm (*bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        return std::optional<Info> (info);
    };

    const Case cases[] {
        { "1/8D stand-alone", 7, {}, 375.0f },
        { "1/4 stand-alone", 9, {}, 500.0f },
        { "1/16T stand-alone", 2, {}, 250.0f / 3.0f },
        { "1 bar stand-alone", 12, {}, 2000.0f },
        { "2 bars are limited", 13, {}, 2500.0f },
        { "a position without tempo", 9, Info(), 500.0f },
        { "1/8 at 90", 6, host (90.0), 1000.0f / 3.0f },
        { "1/4 at 10 bpm counts 20, then limited", 9, host (10.0), 2500.0f },
        { "1/4 at 500 bpm counts 400", 9, host (500.0), 150.0f },
        { "1 bar of 6/8", 12, host (120.0, 6, 8), 1500.0f },
        { "1 bar of 7/8", 12, host (120.0, 7, 8), 1750.0f },
        { "1/4D of 3/4 at 144", 10, host (144.0, 3, 4), 625.0f },
        { "a NaN tempo is no tempo", 9, host (nan), 500.0f },
        { "an infinite tempo is no tempo", 9, host (inf), 500.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EchoProcessor echo;
        FakePlayHead head;
        if (c.position)
        {
            head.position = *c.position;
            echo.setPlayHead (&head);
        }

        configure (echo, { { "sync", (float) c.sync }, { "time", 20 } });

        const auto at = echoIndex (c.ms);
        const auto out = render (echo, impulses (2, at + 200, { 0 }));

        EXPECT_EQ (peakIndex (out[0]), at);
        EXPECT_NEAR (out[0][(size_t) at], 1.0f, 0.02f);
        EXPECT_TRUE (std::isfinite (echo.engine.delaySamples));
    }
}

TEST (EchoMix, LawAndOutputLevelFromTheFirstBlock)
{
    struct Case
    {
        float mix, outputDb;
        bool bypass;
    };

    const Case cases[] {
        { 0.35f, 0, false }, { 0.8f, -6, false }, { 0.5f, 6, false }, { 0, -24, false }, { 1, 0, false },
        { 0.2f, -3, false },
        { 1, -6, true }, // bypassed from the start: dry at unity, nothing enters the lines
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mix) + " / " + juce::String (c.outputDb) + " dB" + (c.bypass ? " bypassed" : ""));
        EchoProcessor echo;
        configure (echo, { { "time", 5 }, { "mix", c.mix }, { "output", c.outputDb }, { "bypass", c.bypass ? 1.0f : 0.0f } });

        const auto dry = c.bypass ? 1.0f : std::min (2.0f * (1.0f - c.mix), 1.0f);
        const auto wet = c.bypass ? 0.0f : std::min (2.0f * c.mix, 1.0f);
        const auto gain = std::pow (10.0f, c.outputDb / 20.0f);

        const auto out = render (echo, impulses (2, 300, { 0 }));

        for (int side = 0; side < 2; ++side)
            EXPECT_NEAR (out[(size_t) side][0], dry * gain, 1e-5f);

        EXPECT_NEAR (out[0][242], wet * gain, 1e-5f);
    }
}

TEST (EchoBypass, RingsOutWithoutTakingNewInput)
{
    constexpr int switchAt = 2000, secondImpulse = 20000, length = 30000;
    const auto gain = std::pow (10.0f, -6.0f / 20.0f);

    auto run = [&] (std::vector<int> at)
    {
        EchoProcessor echo;
        configure (echo, { { "time", 100 }, { "feedback", 0.7f }, { "tone", 1 }, { "output", -6 } });
        const auto input = impulses (2, length, at);

        auto out = render (echo, slice (input, 0, switchAt));
        setPlain (echo, "bypass", 1);
        append (out, render (echo, slice (input, switchAt, length)));
        return out;
    };

    const auto withSecond = run ({ 0, secondImpulse });
    const auto without = run ({ 0 });

    // The first echo came while engaged, wet only.
    EXPECT_NEAR (without[0][4802], gain, 1e-4f);

    // Bypassed: the new impulse passes dry at unity (times the output level)
    // and never reaches the lines.
    for (int side = 0; side < 2; ++side)
    {
        for (int i = switchAt; i < length; ++i)
        {
            const auto difference = withSecond[(size_t) side][(size_t) i] - without[(size_t) side][(size_t) i];
            ASSERT_NEAR (difference, i == secondImpulse ? gain : 0.0f, 1e-5f) << "at " << i;
        }
    }

    // The echoes already in the lines go on and die away.
    const auto fifth = peakIn (without[0], 5 * 4802 - 5, 5 * 4802 + 50);
    EXPECT_GT (fifth, 0.02f);
    EXPECT_LT (fifth, peakIn (without[0], 4 * 4802 - 5, 4 * 4802 + 50));
}

TEST (EchoHold, LoopsWithoutRecordingNewInput)
{
    constexpr int holdAt = 1000, newInput = 10000, period = 4802, length = 9 * period;

    EchoProcessor echo;
    configure (echo, { { "mode", analog }, { "time", 100 }, { "feedback", 0.3f }, { "tone", 0.5f }, { "width", 0 } });
    const auto input = impulses (2, length, { 0, newInput });

    auto out = render (echo, slice (input, 0, holdAt));
    setPlain (echo, "hold", 1);
    append (out, render (echo, slice (input, holdAt, length)));

    // Every pass repeats the loop at the same level: no tone filter, no
    // saturation, unity gain.
    const auto second = peakIn (out[0], 2 * period - 3, 2 * period + 3);
    EXPECT_GT (second, 0.95f);

    for (int k = 3; k <= 8; ++k)
    {
        SCOPED_TRACE (k);
        for (int side = 0; side < 2; ++side)
            EXPECT_NEAR (peakIn (out[(size_t) side], k * period - 3, k * period + 3), second, 2e-3f);
    }

    // The impulse played while holding is not recorded.
    EXPECT_LT (peakIn (out[0], newInput + period - 20, newInput + period + 20), 1e-3f);
}

TEST (EchoPingPong, AlternatesSidesFromAMonoInput)
{
    EchoProcessor echo;
    ASSERT_TRUE (echo.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    configure (echo, { { "mode", pingPong }, { "time", 100 }, { "feedback", 0.6f }, { "tone", 1 } });

    // The input bus has one channel: whatever sits in the second channel of
    // the buffer is replaced by the first.
    auto input = impulses (2, 5 * 4802, { 0 });
    std::fill (input[1].begin(), input[1].end(), 0.25f);
    const auto out = render (echo, input);

    for (int k = 1; k <= 4; ++k)
    {
        SCOPED_TRACE (k);
        const auto on = (size_t) (k % 2 == 1 ? 0 : 1);
        EXPECT_GT (peakIn (out[on], k * 4802 - 5, k * 4802 + 200), 0.02f);
        EXPECT_LT (peakIn (out[1 - on], k * 4802 - 5, k * 4802 + 200), 1e-6f);
    }
}

TEST (EchoFeedback, AtItsMaximumStaysBoundedAndKeepsSounding)
{
    for (int mode : { analog, tape, clean, pingPong })
    {
        SCOPED_TRACE (mode);
        EchoProcessor echo;
        configure (echo, { { "mode", (float) mode }, { "time", 50 }, { "feedback", 1.1f }, { "wow", 1 }, { "tone", 1 },
                           { "width", 1.5f }, { "output", 6 } });

        auto input = noise ((int) fs / 2, 7, 1.0f);
        append (input, silence (2, 2 * (int) fs));
        const auto out = render (echo, input);

        float peak = 0.0f;
        for (auto& channel : out)
            for (auto x : channel)
            {
                ASSERT_TRUE (std::isfinite (x));
                peak = std::max (peak, std::abs (x));
            }

        EXPECT_LT (peak, 16.0f);
        EXPECT_GT (peakIn (out[0], (int) out[0].size() - (int) fs / 4, (int) out[0].size()), 0.05f);
    }
}

TEST (EchoFeedback, TheModesSaturatorSetsTheRingingLevel)
{
    // Feedback above 1 lets the echoes grow until the saturator holds them,
    // about where the saturator turns a gain of 1.1 back into 1: x = sat (1.1 x).
    struct Case
    {
        int mode;
        float (*saturate) (float);
        float limit;
    };

    const Case cases[] {
        { analog, Engine::satAnalog, 1.0f / 1.15f },
        { tape, Engine::satTape, 0.625f },
        { clean, Engine::satClean, 1.0f },
        { pingPong, Engine::satAnalog, 1.0f / 1.15f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        EchoProcessor echo;
        configure (echo, { { "mode", (float) c.mode }, { "time", 50 }, { "feedback", 1.1f }, { "tone", 1 } });

        auto input = noise ((int) fs / 2, 7, 1.0f);
        append (input, silence (2, 3 * (int) fs));
        const auto out = render (echo, input);

        auto settled = 0.5f;
        for (int i = 0; i < 500; ++i)
            settled = c.saturate (1.1f * settled);

        // Whole-sample reads on the left: what comes out is what was fed back.
        const auto ringing = peakIn (out[0], 2 * (int) fs, (int) out[0].size());
        EXPECT_LE (ringing, c.limit + 1e-5f);
        EXPECT_GE (ringing, 0.9f * settled);
        EXPECT_LE (ringing, 1.3f * settled);
    }
}

TEST (EchoModulation, WowAndFlutterDepthPerMode)
{
    constexpr float delayMs = 100.0f;
    constexpr int from = 6000, length = 4802 + 88000; // more than one wow cycle (0.55 Hz) after the first echo

    struct Case
    {
        int mode;
        float wow, width;
        float wowMsAtFull;
    };

    const Case cases[] {
        { tape, 1.0f, 1.0f, 2.4f },
        { clean, 1.0f, 0.5f, 0.6f },
        { analog, 0.5f, 1.0f, 1.2f },
        { pingPong, 1.0f, 1.0f, 1.2f },
        { tape, 0.0f, 1.5f, 2.4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String (c.wow) + " " + juce::String (c.width));
        EchoProcessor echo;
        configure (echo, { { "mode", (float) c.mode }, { "time", delayMs }, { "wow", c.wow }, { "width", c.width } });

        const auto out = render (echo, ramp (length));

        // The distances the reads should have: the right read later by the
        // width offset, its wow turned against the left's.
        const auto delay = delayMs * samplesPerMs;
        const auto wowDepth = c.wowMsAtFull * c.wow * samplesPerMs;
        const auto offsetR = c.width * (3.0f + 0.012f * delayMs) * samplesPerMs;
        const auto turnR = 1.0f - 1.4f * std::min (1.0f, c.width);

        Span expectedL, expectedR, measuredL, measuredR;

        for (int i = from; i < length; ++i)
        {
            const auto mod = modulationAt (i, wowDepth);
            expectedL.widen (delay + mod + 2.0f);
            expectedR.widen (delay + offsetR + mod * turnR + 2.0f);

            // Undo the width to get each line's own echo.
            const auto mid = (out[0][(size_t) i] + out[1][(size_t) i]) * 0.5f;
            const auto side = (out[0][(size_t) i] - out[1][(size_t) i]) * 0.5f / c.width;
            measuredL.widen (distanceOnRamp (i, mid + side));
            measuredR.widen (distanceOnRamp (i, mid - side));
        }

        EXPECT_NEAR (measuredL.low, expectedL.low, 0.3f);
        EXPECT_NEAR (measuredL.high, expectedL.high, 0.3f);

        if (c.mode != pingPong) // its right line only hears the crossing feedback
        {
            EXPECT_NEAR (measuredR.low, expectedR.low, 0.3f);
            EXPECT_NEAR (measuredR.high, expectedR.high, 0.3f);
        }
    }
}

// Wow and flutter keep their course through every cycle: over four seconds
// (25 flutter cycles, two of the wow) the read distance follows both sines
// sample by sample. Their phases are kept in single precision, stepped each
// sample and wrapped below 1, so the expected phases are stepped alike. A
// phase left to grow past 1 loses precision as it grows: its sine drifts
// within seconds and stands still after some minutes.
TEST (EchoModulation, WowAndFlutterKeepTheirCourseThroughManyCycles)
{
    constexpr float delayMs = 100.0f, wowDepth = 2.4f * samplesPerMs;
    constexpr int from = 6000, length = 4 * 48000;
    EchoProcessor echo;
    configure (echo, { { "mode", tape }, { "time", delayMs }, { "wow", 1 } });

    const auto out = render (echo, ramp (length));
    float wow = 0.0f, flutter = 0.25f, worst = 0.0f;
    const auto advance = [] (float& phase, double hz)
    {
        phase += (float) (hz / fs);
        if (phase >= 1.0f)
            phase -= 1.0f;
        return std::sin (juce::MathConstants<double>::twoPi * phase);
    };

    for (int i = 0; i < length; ++i)
    {
        const auto mod = wowDepth * advance (wow, 0.55) + 0.1 * wowDepth * advance (flutter, 6.3);

        if (i >= from)
            worst = std::max (worst, std::abs (distanceOnRamp (i, out[0][(size_t) i]) - (float) (delayMs * samplesPerMs + mod + 2.0)));
    }

    EXPECT_LT (worst, 0.15f);
}

TEST (EchoModulation, AtWidthZeroBothHeadsSwingTogether)
{
    // Width 0 sends the mean of the two heads to both sides. There both heads
    // carry the same wow, so the mono echo swings as far as one head does;
    // heads swinging against each other would cancel into a steady echo.
    constexpr float delayMs = 100.0f;
    constexpr int from = 6000, length = 4802 + 88000;
    EchoProcessor echo;
    configure (echo, { { "mode", tape }, { "time", delayMs }, { "wow", 1 }, { "width", 0 } });

    const auto out = render (echo, ramp (length));
    ASSERT_EQ (out[0], out[1]);

    Span expected, measured;

    for (int i = from; i < length; ++i)
    {
        expected.widen (delayMs * samplesPerMs + modulationAt (i, 2.4f * samplesPerMs) + 2.0f);
        measured.widen (distanceOnRamp (i, out[0][(size_t) i]));
    }

    EXPECT_NEAR (measured.low, expected.low, 0.3f);
    EXPECT_NEAR (measured.high, expected.high, 0.3f);
}

TEST (EchoGlide, DelayTimeFollowsWithTheModesGlide)
{
    struct Case
    {
        int mode;
        float glideSeconds;
    };

    for (auto c : { Case { clean, 0.05f }, Case { tape, 0.2f }, Case { analog, 0.12f } })
    {
        SCOPED_TRACE (c.mode);
        EchoProcessor echo;
        configure (echo, { { "mode", (float) c.mode }, { "time", 100 } });
        render (echo, silence (2, 1));
        EXPECT_FLOAT_EQ (echo.engine.delaySamples, 4800.0f); // no ramp at the start

        // After one glide time the delay has come 1 − 1/e of the way.
        setPlain (echo, "time", 200);
        render (echo, silence (2, juce::roundToInt (c.glideSeconds * fs)));
        EXPECT_NEAR (echo.engine.delaySamples, 9600.0f - 4800.0f * std::exp (-1.0f), 2.0f);

        // A new start, here at another rate, begins at the target again.
        echo.prepareToPlay (96000.0, 512);
        render (echo, silence (2, 1));
        EXPECT_FLOAT_EQ (echo.engine.delaySamples, 19200.0f);
        EXPECT_EQ (echo.engine.lineL.size(), (int) (2.7 * 96000.0) + 4);
    }
}

TEST (EchoFlash, OncePerDelayPeriod)
{
    EchoProcessor echo;
    configure (echo, { { "time", 5 } }); // 240 samples

    // Blocks of 100 samples: a period ends in the third block.
    const float expected[] { 0.0f, 0.0f, 1.0f, 0.0f };
    for (size_t block = 0; block < std::size (expected); ++block)
    {
        SCOPED_TRACE (block);
        render (echo, silence (2, 100), { 100 });
        EXPECT_EQ (echo.echoFlash.exchange (0.0f), expected[block]);
    }

    EXPECT_NEAR (echo.flashPhase, 400.0 / 240.0 - 1.0, 1e-9);
}

TEST (EchoBlocks, OutputIsTheSameHoweverTheInputIsSplit)
{
    auto run = [] (std::vector<int> blocks)
    {
        EchoProcessor echo;
        configure (echo, { { "mode", tape }, { "time", 37.3f }, { "feedback", 0.8f }, { "wow", 1 }, { "tone", 0.3f },
                           { "width", 1.3f }, { "mix", 0.6f }, { "output", -2 } });
        return render (echo, noise (30000, 3, 0.5f), blocks);
    };

    const auto whole = run ({ 30000 });
    EXPECT_EQ (run ({ 1, 7, 64, 0, 333, 512, 13 }), whole);
    EXPECT_EQ (run ({ 32 }), whole);
}

TEST (EchoBlocks, MonoOutputWritesOnlyTheLeftResult)
{
    EchoProcessor echo;
    ASSERT_TRUE (echo.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    configure (echo, { { "time", 5 }, { "mix", 0.5f } });

    const auto out = render (echo, impulses (1, 400, { 0 }));
    EXPECT_FLOAT_EQ (out[0][0], 1.0f);
    EXPECT_FLOAT_EQ (out[0][242], 1.0f);
}

TEST (EchoBlocks, BeforePrepareTheAudioPassesUnchanged)
{
    EchoProcessor echo;
    juce::AudioBuffer<float> buffer (2, 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (c, i, (float) (i + 1) * (c == 0 ? 0.01f : -0.01f));

    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    echo.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));

    EXPECT_TRUE (midi.isEmpty());
}

TEST (EchoBlocks, ProcessBlockAllocatesNothing)
{
    EchoProcessor echo;
    FakePlayHead head;
    head.position = FakePlayHead::playing (133.0, 7.5, 7, 8);
    echo.setPlayHead (&head);
    echo.prepareToPlay (fs, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (64);

    for (int mode : { analog, tape, clean, pingPong })
    {
        setPlain (echo, { { "mode", (float) mode }, { "sync", (float) (3 * mode) }, { "hold", (float) (mode % 2) } });
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);

        vellmark::test::ScopedAllocationCounter allocations;
        for (int i = 0; i < 4; ++i)
            echo.processBlock (buffer, midi);
        EXPECT_EQ (allocations.count(), 0u);
    }
}

TEST (EchoEngine, SaturatorsAndModeTable)
{
    struct Case
    {
        float (*saturate) (float);
        float x, expected;
    };

    const Case cases[] {
        { Engine::satAnalog, 0.0f, 0.0f },
        { Engine::satAnalog, 0.5f, std::tanh (0.575f) / 1.15f },
        { Engine::satAnalog, 50.0f, 1.0f / 1.15f },
        { Engine::satAnalog, -50.0f, -1.0f / 1.15f },
        { Engine::satTape, 0.5f, std::tanh (0.8f) / 1.6f },
        { Engine::satTape, -50.0f, -0.625f },
        { Engine::satClean, 0.5f, 0.5f },
        { Engine::satClean, -0.89f, -0.89f },
        { Engine::satClean, 0.95f, 0.9f + 0.1f * std::tanh (0.5f) },
        { Engine::satClean, -2.0f, -(0.9f + 0.1f * std::tanh (11.0f)) },
        { Engine::satClean, 1.0e6f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        EXPECT_NEAR (c.saturate (c.x), c.expected, 1e-6f);
    }

    // Any mode outside the table plays as analog.
    for (int mode : { -1, 4, 99 })
    {
        EXPECT_EQ (Engine::modeRow (mode).toneBase, 700.0f);
        EXPECT_EQ (Engine::modeRow (mode).lowCutHz, 90.0f);
    }
    EXPECT_EQ (Engine::modeRow (tape).wowMs, 2.4f);
    EXPECT_EQ (Engine::modeRow (clean).glideSeconds, 0.05f);
}

TEST (EchoFeedback, EachModesToneAndHighPassShapeTheRepeats)
{
    // Echoes at a whole-sample distance ("1/32" at 120 bpm, 62.5 ms), no wow,
    // width 0 and a wet-only mix: the output is the mean of the two lines'
    // echoes, which a plain rendering of the two lines and their feedback
    // paths reproduces.
    struct Case
    {
        int mode;
        float tone;
        double toneBase, toneRatio, highPassHz;
        float (*saturate) (float);
    };

    const Case cases[] {
        { analog, 0.0f, 700.0, 12.0, 90.0, Engine::satAnalog },
        { analog, 0.6f, 700.0, 12.0, 90.0, Engine::satAnalog },
        { tape, 0.0f, 450.0, 14.0, 60.0, Engine::satTape },
        { tape, 0.6f, 450.0, 14.0, 60.0, Engine::satTape },
        { clean, 0.0f, 1500.0, 13.0, 20.0, Engine::satClean },
        { clean, 0.6f, 1500.0, 13.0, 20.0, Engine::satClean },
        { pingPong, 0.0f, 900.0, 12.0, 80.0, Engine::satAnalog },
        { pingPong, 0.6f, 900.0, 12.0, 80.0, Engine::satAnalog },
    };

    constexpr int distance = 3000 + 2;
    constexpr int length = 4 * distance + 500;
    constexpr float feedback = 0.9f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " tone " + juce::String (c.tone));
        EchoProcessor echo;
        configure (echo, { { "mode", (float) c.mode }, { "sync", 1 }, { "feedback", feedback }, { "tone", c.tone }, { "width", 0 } });
        const auto out = render (echo, impulses (2, length, { 0 }, 0.5f));

        const auto kFor = [] (double hz) { return (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * hz / fs)); };
        const auto kTone = kFor (std::min (c.toneBase * std::pow (c.toneRatio, (double) c.tone), 0.45 * fs));
        const auto kLow = kFor (c.highPassHz);

        std::vector<float> line[2] { std::vector<float> (length), std::vector<float> (length) };
        float toneState[2] {}, lowState[2] {};
        float worst = 0.0f, peak = 0.0f;

        for (int n = 0; n < length; ++n)
        {
            const float x = n == 0 ? 0.5f : 0.0f;
            float wet[2], fb[2];

            for (int side = 0; side < 2; ++side)
            {
                wet[side] = n >= distance ? line[side][(size_t) (n - distance)] : 0.0f;
                toneState[side] += (wet[side] - toneState[side]) * kTone;
                lowState[side] += (toneState[side] - lowState[side]) * kLow;
                fb[side] = c.saturate (feedback * (toneState[side] - lowState[side]));
            }

            line[0][(size_t) n] = x + (c.mode == pingPong ? fb[1] : fb[0]);
            line[1][(size_t) n] = (c.mode == pingPong ? 0.0f : x) + (c.mode == pingPong ? fb[0] : fb[1]);

            const float expected = (wet[0] + wet[1]) * 0.5f;
            worst = std::max (worst, std::abs (out[0][(size_t) n] - expected));
            peak = std::max (peak, std::abs (expected));
        }

        EXPECT_GT (peak, 0.1f);
        EXPECT_LT (worst, 1e-6f);
    }
}
