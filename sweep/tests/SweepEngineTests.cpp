#include "sweep/SweepEngine.h"
#include "sweep/tests/SweepTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

using vellmark::sweep::Controls;
using vellmark::sweep::SweepEngine;
using Transport = SweepEngine::Transport;
using vellmark::test::noise;

namespace
{
constexpr double twoPi = 6.283185307179586;

// Quiet controls: no envelope, no LFO, filtered only, unity output.
Controls still (float mode, float cutoff, float resonance)
{
    Controls c;
    c.mode = mode;
    c.cutoff = cutoff;
    c.resonance = resonance;
    c.drive = 0.0f;
    return c;
}

// Runs the engine over a stereo signal in blocks of `block` samples and
// returns the lamp of the last block.
float run (SweepEngine& engine, std::vector<float>& left, std::vector<float>& right, const Controls& c,
           const Transport& t = {}, int block = 256)
{
    float lamp = 0.0f;
    for (size_t start = 0; start < left.size(); start += (size_t) block)
    {
        const auto n = (int) std::min ((size_t) block, left.size() - start);
        lamp = engine.process (left.data() + start, right.data() + start, n, c, t);
    }
    return lamp;
}

// Amplitude of the component at `freq` over the samples from `from` on.
double amplitudeAt (const std::vector<float>& x, size_t from, double freq, double fs)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        re += x[i] * std::cos (twoPi * freq * (double) i / fs);
        im += x[i] * std::sin (twoPi * freq * (double) i / fs);
    }
    return 2.0 * std::hypot (re, im) / (double) (x.size() - from);
}

std::vector<float> sine (double freq, double fs, double seconds, float amplitude)
{
    std::vector<float> x ((size_t) (seconds * fs));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude * (float) std::sin (twoPi * freq * (double) i / fs);
    return x;
}

// Gain of the filter at `freq` with its cutoff at `fc`: the analogue
// prototype mapped with the bilinear transform at the prewarped cutoff, which
// is what a small sine sees.
double filterGain (int mode, float resonance, double freq, double fc, double fs)
{
    const auto w = std::tan (M_PI * freq / fs) / std::tan (M_PI * fc / fs);
    const std::complex<double> s (0.0, w);

    if (mode == 0)
    {
        const double K = 4.2 * resonance;
        const auto stage4 = std::pow (1.0 / (1.0 + s), 4);
        return std::abs ((1.0 + K / 2.0) * stage4 / (1.0 + K * stage4));
    }

    const double k = 2.0 - 1.94 * resonance;
    const auto denominator = s * s + k * s + 1.0;
    return std::abs (mode == 1 ? k * s / denominator : s * s / denominator);
}

// The next random step of the LFO after `state`, from its xorshift32 generator.
float nextStep (std::uint32_t& r)
{
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return (float) ((double) r / 2147483648.0 - 1.0);
}
} // namespace

// The filters against their analogue prototypes, mapped with the bilinear
// transform at the prewarped cutoff: a small sine sees the linear filter.
// The ladder's peak stays as high at the top of the knob as at 1 kHz: at
// resonance 0.8 it gains 12.4 dB at its cutoff wherever that is. At 44.1 and
// 96 kHz the cutoff lands on the same frequency as at 48 kHz.
TEST (SweepFilter, GainAroundTheCutoffFollowsTheFilterFormulas)
{
    struct Case { int mode; float resonance; double ratio; double fc = 1000.0; double fs = 48000.0; };
    const std::vector<Case> cases {
        { 0, 0.0f, 0.5 }, { 0, 0.0f, 1.0 }, { 0, 0.0f, 2.0 },
        { 0, 0.5f, 0.5 }, { 0, 0.5f, 1.0 }, { 0, 0.5f, 2.0 },
        { 0, 0.8f, 0.7 }, { 0, 0.8f, 1.0 }, { 0, 0.8f, 1.4 },
        { 0, 0.8f, 1.0, 4000.0 }, { 0, 0.8f, 0.7, 8000.0 }, { 0, 0.8f, 1.0, 8000.0 }, { 0, 0.8f, 1.0, 16000.0 },
        { 0, 0.3f, 1.0, 12000.0 },
        { 1, 0.0f, 0.5 }, { 1, 0.0f, 1.0 }, { 1, 0.0f, 3.0 },
        { 1, 0.6f, 0.8 }, { 1, 0.6f, 1.0 }, { 1, 0.9f, 1.0 }, { 1, 0.9f, 1.1 },
        { 2, 0.3f, 0.5 }, { 2, 0.3f, 1.0 }, { 2, 0.3f, 2.0 },
        { 0, 0.8f, 1.0, 1000.0, 44100.0 }, { 1, 0.6f, 1.0, 1000.0, 96000.0 },
    };

    const auto dB = [] (double gain) { return 20.0 * std::log10 (gain); };
    ASSERT_NEAR (dB (filterGain (0, 0.8f, 8000.0, 8000.0, 48000.0)), 12.4, 0.05);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " resonance " << c.resonance << " fc " << c.fc
                                         << " f/fc " << c.ratio << " at " << c.fs << " Hz");

        const auto fs = c.fs;
        const auto freq = c.fc * c.ratio;
        SweepEngine engine;
        engine.prepare (fs);
        auto left = sine (freq, fs, 1.0, 0.01f);
        auto right = left;
        run (engine, left, right, still ((float) c.mode, (float) c.fc, c.resonance));

        const auto measured = amplitudeAt (left, left.size() / 2, freq, fs) / 0.01;
        EXPECT_NEAR (dB (measured), dB (filterGain (c.mode, c.resonance, freq, c.fc, fs)), 0.1);
        EXPECT_EQ (left, right);
    }
}

// Cutoff and Resonance turned while a sine plays: the filter glides to the
// new setting over 10 ms, with never a sample lost, and settles on its gain
// there. Half a millisecond after the turn the output has hardly left the
// one of a filter left alone; 50 ms on it has changed all the way.
TEST (SweepFilter, TurnedWhileSoundPlaysItGlidesToTheNewSetting)
{
    struct Case { int mode; float cutoff[2], resonance[2]; }; // before and after the turn
    const Case cases[] {
        { 0, { 1000.0f, 4000.0f }, { 0.5f, 0.5f } },
        { 0, { 8000.0f, 500.0f }, { 0.8f, 0.8f } },
        { 0, { 2000.0f, 2000.0f }, { 0.1f, 0.8f } },
        { 1, { 500.0f, 2000.0f }, { 0.6f, 0.6f } },
        { 2, { 3000.0f, 300.0f }, { 0.3f, 0.3f } },
    };

    const double fs = 48000.0;
    constexpr size_t block = 256, turn = 47 * block;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", " << c.cutoff[0] << " to " << c.cutoff[1]
                                         << " Hz, resonance " << c.resonance[0] << " to " << c.resonance[1]);
        const double freq = c.cutoff[1];
        const auto input = sine (freq, fs, 1.0, 0.01f);

        // The left channel after the filter, turned at `turn` or left alone.
        const auto play = [&] (bool turned)
        {
            SweepEngine engine;
            engine.prepare (fs);
            auto left = input, right = input;

            for (size_t start = 0; start < left.size(); start += block)
            {
                const auto j = turned && start >= turn ? 1 : 0;
                engine.process (left.data() + start, right.data() + start, (int) std::min (block, left.size() - start),
                                still ((float) c.mode, c.cutoff[j], c.resonance[j]), {});
            }

            return left;
        };

        const auto out = play (true), alone = play (false);
        ASSERT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return std::isfinite (v); }));

        const auto change = [&] (size_t from, size_t to)
        {
            float largest = 0.0f;
            for (auto i = from; i < to; ++i)
                largest = std::max (largest, std::abs (out[i] - alone[i]));
            return largest;
        };
        EXPECT_LT (change (turn, turn + 24), 0.05f * change (turn + 2400, turn + 2448));

        const auto measured = amplitudeAt (out, out.size() * 6 / 10, freq, fs) / 0.01;
        EXPECT_NEAR (20.0 * std::log10 (measured),
                     20.0 * std::log10 (filterGain (c.mode, c.resonance[1], freq, c.cutoff[1], fs)), 0.1);
    }
}

// The cutoff glides in octaves, one pole with a 10 ms time constant: 5, 10
// and 20 ms after a turn it has gone 39, 63 and 86 % of its way, at any
// sample rate. Read from a sine an octave or more above the cutoffs, whose
// level through the ladder names the cutoff it passed.
TEST (SweepFilter, CutoffGlidesWithATenMillisecondTimeConstant)
{
    struct Case { double fs; float from, to; };
    constexpr double freq = 4000.0;

    for (const auto& c : { Case { 48000.0, 1000.0f, 2000.0f }, Case { 96000.0, 2000.0f, 500.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.from << " to " << c.to << " Hz at " << c.fs << " Hz");
        const auto turn = (size_t) (0.2 * c.fs);
        auto left = sine (freq, c.fs, 0.3, 0.01f);
        auto right = left;

        SweepEngine engine;
        engine.prepare (c.fs);
        for (size_t start = 0; start < left.size(); start += 64)
            engine.process (left.data() + start, right.data() + start, 64,
                            still (0.0f, start < turn ? c.from : c.to, 0.0f), {});

        // The cutoff, in octaves, whose gain the sine had over the 1 ms around `at`.
        const auto octavesAt = [&] (double at)
        {
            const auto half = (size_t) (0.0005 * c.fs), middle = turn + (size_t) (at * c.fs);
            double re = 0.0, im = 0.0;
            for (auto i = middle - half; i < middle + half; ++i)
            {
                re += left[i] * std::cos (twoPi * freq * (double) i / c.fs);
                im += left[i] * std::sin (twoPi * freq * (double) i / c.fs);
            }
            const auto gain = std::hypot (re, im) / (double) half / 0.01;

            double lo = 4.0, hi = 14.0;
            for (int k = 0; k < 40; ++k)
            {
                const auto mid = 0.5 * (lo + hi);
                (filterGain (0, 0.0f, freq, std::exp2 (mid), c.fs) < gain ? lo : hi) = mid;
            }
            return lo;
        };

        const auto start = std::log2 (c.from), end = std::log2 (c.to);
        for (const double t : { 0.005, 0.01, 0.02 })
            EXPECT_NEAR ((octavesAt (t) - start) / (end - start), 1.0 - std::exp (-t / 0.01), 0.02) << t * 1000.0 << " ms";
    }
}

TEST (SweepFilter, SelfOscillationNearTheTopStaysBounded)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const float mode : { 0.0f, 1.0f, 2.0f })
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, mode " << mode);
            SweepEngine engine;
            engine.prepare (fs);

            auto c = still (mode, 2000.0f, 1.0f);
            c.drive = 1.0f;

            // A loud burst of noise, then a second of silence: the ladder keeps
            // whistling at the top of the knob (as intended), and stays bounded.
            std::mt19937 random (7);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            std::vector<float> left ((size_t) (fs * 1.1)), right;
            for (size_t i = 0; i < (size_t) (fs * 0.1); ++i)
                left[i] = noise (random);
            right = left;
            run (engine, left, right, c);

            float peak = 0.0f;
            for (auto v : left)
            {
                ASSERT_TRUE (std::isfinite (v));
                peak = std::max (peak, std::abs (v));
            }
            EXPECT_LT (peak, 8.0f);
        }
    }
}

TEST (SweepEnvelope, LoudPlayingMovesTheCutoff)
{
    const double fs = 48000.0;

    // A 3 kHz tone through a low-pass at 300 Hz: the envelope opens it.
    auto toneThrough = [fs] (float envelope)
    {
        SweepEngine engine;
        engine.prepare (fs);
        auto c = still (0.0f, 300.0f, 0.0f);
        c.envelope = envelope;
        auto left = sine (3000.0, fs, 0.5, 0.5f);
        auto right = left;
        run (engine, left, right, c);
        return amplitudeAt (left, left.size() / 2, 3000.0, fs);
    };

    EXPECT_LT (toneThrough (0.0f), 0.001);
    EXPECT_GT (toneThrough (1.0f), 0.3);

    // Steady loud input holds the follower at 1: the lamp shows 0.5 plus the
    // offset (envelope × 5 octaves) / 8, within 0..1.
    for (const auto [envelope, lamp] : { std::pair { 0.5f, 0.8125f }, { 0.2f, 0.625f }, { 1.0f, 1.0f }, { -0.4f, 0.25f }, { -1.0f, 0.0f } })
    {
        SCOPED_TRACE (envelope);
        SweepEngine engine;
        engine.prepare (fs);
        auto c = still (1.0f, 800.0f, 0.3f);
        c.envelope = envelope;
        std::vector<float> left ((size_t) fs, 0.5f), right = left;
        EXPECT_NEAR (run (engine, left, right, c), lamp, 1e-3);
    }
}

TEST (SweepEnvelope, SpeedSetsAttackAndRelease)
{
    // Envelope knob 0.4: the lamp reads 0.5 + level / 4, seen through the
    // 1.5 ms modulation smoothing that follows the follower.
    struct Case { float sens; double attack, release; };
    const std::vector<Case> cases { { 0.0f, 0.030, 0.500 }, { 0.5f, 0.016, 0.280 }, { 1.0f, 0.002, 0.060 } };

    const double fs = 48000.0, smoothing = 0.0015;
    auto twoPoles = [smoothing] (double t, double tau)
    {
        return (tau * std::exp (-t / tau) - smoothing * std::exp (-t / smoothing)) / (tau - smoothing);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sens);
        SweepEngine engine;
        engine.prepare (fs);
        auto controls = still (1.0f, 800.0f, 0.3f);
        controls.envelope = 0.4f;
        controls.sens = c.sens;
        auto levelAfter = [&] (double seconds, float input)
        {
            std::vector<float> left ((size_t) std::lround (seconds * fs), input), right = left;
            return (run (engine, left, right, controls) - 0.5f) * 4.0f;
        };

        // Steady input at a third of full scale or more drives the follower to 1.
        EXPECT_NEAR (levelAfter (c.attack, 0.5f), 1.0 - twoPoles (c.attack, c.attack), 0.01);
        EXPECT_NEAR (levelAfter (2.0, 0.5f), 1.0, 1e-3);
        EXPECT_NEAR (levelAfter (c.release, 0.0f), twoPoles (c.release, c.release), 0.01);
    }
}

TEST (SweepLfo, SpeedFromRateOrTempo)
{
    struct Case { const char* name; float sync; float rate; double bpm; int num, den; double speed; };
    const std::vector<Case> cases {
        { "free, slowest", 0, 0.05f, 120, 4, 4, 0.05 },
        { "free, fastest", 0, 20.0f, 120, 4, 4, 20.0 },
        { "4 bars of 4/4 at 120", 1, 3.0f, 120, 4, 4, 0.125 },
        { "2 bars of 3/4 at 90", 2, 3.0f, 90, 3, 4, 0.25 },
        { "1 bar of 6/8 at 120", 3, 3.0f, 120, 6, 8, 2.0 / 3.0 },
        { "1 bar of 7/8 at 105", 3, 3.0f, 105, 7, 8, 0.5 },
        { "1/2 at 120", 4, 3.0f, 120, 4, 4, 1.0 },
        { "1/4D at 90", 5, 3.0f, 90, 4, 4, 1.0 },
        { "1/4 at 120", 6, 3.0f, 120, 4, 4, 2.0 },
        { "1/4T at 120", 7, 3.0f, 120, 4, 4, 3.0 },
        { "1/8D at 120", 8, 3.0f, 120, 4, 4, 8.0 / 3.0 },
        { "1/8 at 120", 9, 3.0f, 120, 4, 4, 4.0 },
        { "1/8T at 120", 10, 3.0f, 120, 4, 4, 6.0 },
        { "1/16 at 120", 11, 3.0f, 120, 4, 4, 8.0 },
        { "1/16T at 400 is the upper limit", 12, 3.0f, 400, 4, 4, 40.0 },
        { "4 bars of 16/4 at 20 is the lower limit", 1, 3.0f, 20, 16, 4, 0.01 },
        { "sync beyond the table is its last entry", 40, 3.0f, 120, 4, 4, 12.0 },
        { "sync below the table is free", -3, 3.0f, 120, 4, 4, 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Controls controls;
        controls.sync = c.sync;
        controls.rate = c.rate;
        Transport t;
        t.bpm = c.bpm;
        t.numerator = c.num;
        t.denominator = c.den;
        EXPECT_NEAR (SweepEngine::lfoTiming (controls, t).speed, c.speed, c.speed * 1e-7); // the Rate knob is a float
        EXPECT_LT (SweepEngine::lfoTiming (controls, t).lockTarget, 0.0); // stopped: nothing to lock to
    }
}

TEST (SweepLfo, FreeRunningPeriodAndTriangleSwing)
{
    const double fs = 48000.0;
    SweepEngine engine;
    engine.prepare (fs);

    // Triangle at 1 Hz over its whole depth: the lamp swings between 0.125
    // and 0.875, one cycle a second.
    auto c = still (0.0f, 800.0f, 0.3f);
    c.rate = 1.0f;
    c.depth = 1.0f;
    c.shape = 1.0f;

    std::vector<float> lamps;
    std::vector<float> left (64), right (64);
    for (int i = 0; i < (int) (4.0 * fs / 64); ++i)
        lamps.push_back (engine.process (left.data(), right.data(), 64, c, {}));

    int rises = 0;
    for (size_t i = 1; i < lamps.size(); ++i)
        rises += lamps[i - 1] < 0.5f && lamps[i] >= 0.5f;

    EXPECT_EQ (rises, 4);
    EXPECT_NEAR (lamps[15], 0.5f + 3.0f * (4.0f * (0.5f - 1024.0f / 48000.0f) - 1.0f) / 8.0f, 0.01f); // high at the start
    EXPECT_NEAR (lamps[374], 0.125f, 0.01f);                                                          // low in the middle
    EXPECT_NEAR (*std::min_element (lamps.begin(), lamps.end()), 0.125f, 0.006f);
    EXPECT_NEAR (*std::max_element (lamps.begin(), lamps.end()), 0.875f, 0.006f);

    // At 0.05 Hz one cycle lasts 20 s: 5 s is a quarter of it.
    SweepEngine slow;
    slow.prepare (fs);
    c.rate = 0.05f;
    std::vector<float> fiveSeconds ((size_t) (5.0 * fs)), copy = fiveSeconds;
    run (slow, fiveSeconds, copy, c, {}, 4096);
    EXPECT_NEAR (slow.phase(), 0.25, 1e-6);
}

TEST (SweepLfo, SquareIsHighThenLow)
{
    SweepEngine engine;
    engine.prepare (48000.0);
    auto c = still (0.0f, 800.0f, 0.3f);
    c.rate = 1.0f;
    c.depth = 1.0f;
    c.shape = 2.0f;

    std::vector<float> quarter (12000), copy (12000);
    EXPECT_NEAR (run (engine, quarter, copy, c), 0.875f, 1e-3); // first half of the cycle: +1
    run (engine, quarter, copy, c);
    EXPECT_NEAR (run (engine, quarter, copy, c), 0.125f, 1e-3); // second half: -1
}

TEST (SweepLfo, RandomStepsOncePerCycleAndGlide)
{
    const double fs = 48000.0;
    SweepEngine engine;
    engine.prepare (fs);

    auto c = still (0.0f, 800.0f, 0.3f);
    c.rate = 40.0f; // 1200 samples a cycle
    c.depth = 1.0f;
    c.shape = 3.0f;

    std::uint32_t r = 2654435769u;
    std::vector<float> left (1200), right (1200);

    // Nothing is drawn during the first cycle.
    EXPECT_NEAR (engine.process (left.data(), right.data(), 1100, c, {}), 0.5f, 1e-6);
    engine.process (left.data(), right.data(), 100, c, {});

    for (int cycle = 0; cycle < 3; ++cycle)
    {
        const auto step = nextStep (r);
        SCOPED_TRACE (step);

        // Each wrap draws one new step; most of a cycle later the glide of
        // 1 % a sample has arrived at it.
        EXPECT_NEAR (engine.process (left.data(), right.data(), 1100, c, {}), 0.5f + 3.0f * step / 8.0f, 1e-3);
        engine.process (left.data(), right.data(), 100, c, {});
    }
}

TEST (SweepLfo, LocksToTheSongPositionWhileTheHostPlays)
{
    struct Case { const char* name; float sync; bool playing; double ppq; double phase; };
    const std::vector<Case> cases {
        { "1 bar at 10.3 quarter notes", 3, true, 10.3, 0.575 },
        { "1/8 at 10.3", 9, true, 10.3, 0.6 },
        { "4 bars at 40", 1, true, 40.0, 0.5 },
        { "within 0.02 of the phase: no jump", 3, true, 0.04, 0.0 },
        { "just beyond 0.02: jump", 3, true, 0.0804, 0.0201 },
        { "negative position never locks", 3, true, -1.0, 0.0 },
        { "stopped host never locks", 3, false, 10.3, 0.0 },
        { "free LFO never locks", 0, true, 10.3, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SweepEngine engine;
        engine.prepare (48000.0);
        Controls controls;
        controls.sync = c.sync;
        Transport t;
        t.playing = c.playing;
        t.ppq = c.ppq;

        // The lock happens at the block start, even for an empty block.
        engine.process (nullptr, nullptr, 0, controls, t);
        EXPECT_NEAR (engine.phase(), c.phase, 1e-9);
    }

    // Playing on, the LFO keeps step with the quarter notes (1/4 at 120 BPM,
    // 512-sample blocks at 48 kHz), and follows the host when it jumps.
    SweepEngine engine;
    engine.prepare (48000.0);
    Controls controls;
    controls.sync = 6;
    controls.depth = 1.0f;
    Transport t;
    t.playing = true;
    t.ppq = 3.3;
    std::vector<float> left (512), right (512);

    for (int block = 0; block < 200; ++block)
    {
        engine.process (left.data(), right.data(), 512, controls, t);
        t.ppq += 512.0 / 48000.0 * 2.0;
        ASSERT_NEAR (engine.phase(), std::fmod (t.ppq, 1.0), 1e-9) << "block " << block;
    }

    t.ppq = 16.75; // the host loops back
    engine.process (left.data(), right.data(), 0, controls, t);
    EXPECT_NEAR (engine.phase(), 0.75, 1e-12);
}

TEST (SweepOutput, MixLawOutputLevelAndBypass)
{
    const double fs = 48000.0;
    const float gain = std::pow (10.0f, -6.0f / 20.0f);

    const auto input = noise ((int) fs / 4, 3, 0.5f);

    auto render = [&] (float mix, float bypass)
    {
        SweepEngine engine;
        engine.prepare (fs);
        auto c = still (0.0f, 500.0f, 0.6f);
        c.envelope = 0.5f;
        c.depth = 0.5f;
        c.mix = mix;
        c.output = -6.0f;
        c.bypass = bypass;
        auto left = input, right = input;
        run (engine, left, right, c);
        return left;
    };

    const auto dryOnly = render (0.0f, 0.0f);
    const auto bypassed = render (1.0f, 1.0f);
    const auto wetOnly = render (1.0f, 0.0f);
    const auto half = render (0.5f, 0.0f);

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_FLOAT_EQ (dryOnly[i], input[i] * gain);
        ASSERT_FLOAT_EQ (bypassed[i], input[i] * gain);
        ASSERT_NEAR (half[i], input[i] * gain + wetOnly[i], 1e-5f); // both at unity
    }

    // Switching bypass on fades the filter out within a few tens of ms.
    SweepEngine engine;
    engine.prepare (fs);
    auto c = still (0.0f, 500.0f, 0.6f);
    c.output = -6.0f;
    auto left = input, right = input;
    run (engine, left, right, c);
    c.bypass = 1.0f;
    left = input;
    right = input;
    run (engine, left, right, c);
    for (size_t i = (size_t) (0.1 * fs); i < input.size(); ++i)
        ASSERT_NEAR (left[i], input[i] * gain, 1e-3f);
}

TEST (SweepOutput, MonoStreamFollowsTheLeftChannelOnly)
{
    const auto input = noise (20000, 5, 0.3f);

    auto c = still (1.0f, 600.0f, 0.5f);
    c.envelope = 1.0f;

    SweepEngine mono, stereo, louder;
    for (auto* e : { &mono, &stereo, &louder })
        e->prepare (48000.0);

    auto monoLeft = input;
    for (size_t i = 0; i < input.size(); i += 100)
        mono.process (monoLeft.data() + i, nullptr, 100, c, {});

    auto stereoLeft = input, stereoRight = input;
    run (stereo, stereoLeft, stereoRight, c, {}, 100);
    EXPECT_EQ (monoLeft, stereoLeft);

    // In stereo the louder side drives the envelope.
    auto loudLeft = input, loudRight = input;
    for (auto& v : loudRight)
        v *= 3.0f;
    run (louder, loudLeft, loudRight, c, {}, 100);
    EXPECT_NE (loudLeft, stereoLeft);
}

TEST (SweepFilter, SilenceAfterAPrepareGivesSilence)
{
    // Whatever the filters held before, a device restart clears them.
    const auto loud = noise (4800, 7, 0.8f);

    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (mode);
        SweepEngine engine;
        engine.prepare (48000.0);
        auto c = still (mode, 2000.0f, 0.9f);
        c.drive = 1.0f;
        auto left = loud, right = loud;
        run (engine, left, right, c);

        engine.prepare (48000.0);
        std::vector<float> silentLeft (4800, 0.0f), silentRight (4800, 0.0f);
        run (engine, silentLeft, silentRight, c);
        EXPECT_EQ (silentLeft, std::vector<float> (4800, 0.0f));
        EXPECT_EQ (silentRight, std::vector<float> (4800, 0.0f));
    }
}

TEST (SweepOutput, OutputMixAndBypassGlideOverTenMilliseconds)
{
    // After a change every control moves along a 10 ms one-pole from where it
    // was: v(n) = after + (before - after) (1 - k)^(n + 1) at the change's
    // n-th sample. The filter sees none of these controls, so a run at full
    // mix gives the filtered signal to expect in the blend.
    const double fs = 48000.0;
    const auto k = 1.0 - std::exp (-1.0 / (0.01 * fs));
    constexpr size_t change = 480, length = 480 + 4800;

    const auto input = noise ((int) length, 11, 0.5f);

    auto render = [&] (const Controls& before, const Controls& after)
    {
        SweepEngine engine;
        engine.prepare (fs);
        auto left = input, right = input;
        engine.process (left.data(), right.data(), (int) change, before, {});
        for (size_t start = change; start < length; start += 256)
            engine.process (left.data() + start, right.data() + start, (int) std::min<size_t> (256, length - start), after, {});
        return left;
    };

    const auto base = still (0.0f, 700.0f, 0.5f);
    const auto filtered = render (base, base);

    struct Case { const char* name; float output[2], mix[2], bypass[2]; };
    const Case cases[] {
        { "Output -12 dB to +6 dB", { -12.0f, 6.0f }, { 0.5f, 0.5f }, { 0.0f, 0.0f } },
        { "Mix 1 to 0", { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, 0.0f } },
        { "bypass on", { -6.0f, -6.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } },
        { "bypass off", { -6.0f, -6.0f }, { 0.7f, 0.7f }, { 1.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Controls controls[2] { base, base }; // before and after the change
        for (int j = 0; j < 2; ++j)
        {
            controls[j].output = c.output[j];
            controls[j].mix = c.mix[j];
            controls[j].bypass = c.bypass[j];
        }
        const auto out = render (controls[0], controls[1]);

        for (size_t i = 0; i < length; ++i)
        {
            const auto decay = i < change ? 1.0 : std::pow (1.0 - k, (double) (i - change + 1));
            auto glide = [&] (double from, double to) { return to + (from - to) * decay; };

            const auto gain = glide (std::pow (10.0, c.output[0] / 20.0), std::pow (10.0, c.output[1] / 20.0));
            const auto mix = glide (c.mix[0], c.mix[1]);
            const auto engaged = glide (c.bypass[0] < 0.5f ? 1.0 : 0.0, c.bypass[1] < 0.5f ? 1.0 : 0.0);
            const auto dry = 1.0 + engaged * (std::min (2.0 * (1.0 - mix), 1.0) - 1.0);
            const auto wet = std::min (2.0 * mix, 1.0) * engaged;

            ASSERT_NEAR (out[i], gain * (input[i] * dry + filtered[i] * wet), 1.0e-5) << i;
        }
    }
}
