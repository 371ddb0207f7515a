// The voice engine against the sound each voice is defined to make.

#include "drums/DrumEngine.h"
#include "drums/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

using drums::Engine;

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Stereo
{
    std::vector<float> left, right;
};

Stereo renderBlock (Engine& e, int n)
{
    // Both channels start filled with 99 rather than 0, so any sample that render leaves unwritten
    // shows up and fails the exact-zero checks below.
    Stereo out { std::vector<float> ((size_t) n, 99.0f), std::vector<float> ((size_t) n, 99.0f) };
    e.render (out.left.data(), out.right.data(), n);
    return out;
}

// An engine whose voices all sit at level 1, centre, tune 0, with the given
// output stage.
Engine plainEngine (double sampleRate = 48000.0, float drive = 0.0f, float volume = 0.0f)
{
    Engine e;
    e.prepare (sampleRate);
    e.drive = drive;
    e.volume = volume;

    // The braces give tune, decay, tone, level and pan in that order, so every voice also gets
    // decay 0.5 and tone 0.5.
    for (auto& v : e.voice)
        v = { 0.0f, 0.5f, 0.5f, 1.0f, 0.0f };

    return e;
}

// The kick and the tom with tone 0 have no noise in their sound: their
// samples follow from the formulas alone (t advanced in single precision,
// phases in double, the oscillator advanced before it is read).
struct PitchedReference
{
    // The reference ignores tone and models no click, so it matches the engine only for hits whose
    // tone is 0, as the callers set it.
    int voice;
    float decay, tune, sampleRate;
    double phase = 0.0;
    float t = 0.0f;

    float next()
    {
        const float inv = 1.0f / sampleRate;
        // Semitones to a frequency ratio: tune 12 gives 2, tune -12 gives 0.5, tune 7 gives about
        // 1.498.
        const float r = std::pow (2.0f, tune / 12.0f);
        float value;

        if (voice == drums::kick)
        {
            // Decay time constant in seconds: decay 0.5 gives 0.6 * 0.25 + 0.08 = 0.23 s, and
            // decay 1 gives 0.68 s.
            const float f = 0.6f * decay * decay + 0.08f;
            // The pitch starts at 2.2 times the base (101.2 Hz at tune 0) and falls toward 46 Hz
            // with a 28 ms time constant.
            const float freq = 46.0f * r * (1.0f + 1.2f * std::exp (-t / 0.028f));
            // The increment is formed in single precision and added to a double phase, the
            // precision split the tests require of the engine.
            phase += freq * inv;
            if (phase > 1.0)
                phase -= 1.0;
            // A linear attack from 0.7 to 1 over the first 4 ms, then exponential decay; at t =
            // 0.004 both branches give 1, so the envelope is continuous.
            const float a = t < 0.004f ? 0.7f + 0.3f * t / 0.004f : std::exp (-(t - 0.004f) / f);
            value = std::tanh (1.3f * (float) std::sin (2.0 * pi * phase)) * a;
        }
        else
        {
            // Tom time constant: decay 0.5 gives 0.45 s, decay 0 gives 0.1 s. Its pitch falls from
            // 1.6 times 98 Hz (156.8 Hz at tune 0) toward 98 Hz.
            const float f = 0.7f * decay + 0.1f;
            const float freq = 98.0f * r * (1.0f + 0.6f * std::exp (-t / 0.05f));
            // Unlike the kick, this phase is never wrapped and keeps growing for the whole hit.
            phase += freq * inv;
            value = (float) std::sin (2.0 * pi * phase) * std::exp (-t / f);
        }

        // Time advances after the sample is formed, so the first sample is evaluated at t = 0.
        t += inv;
        return value;
    }
};

// One run of a pitched voice: its sound parameters, the hit velocity, and the engine's output
// stage (drive, volume in dB, sample rate).
struct OutputCase
{
    int voice;
    float decay, tune, velocity, level, pan, drive, volume;
    double sampleRate;
};

class PitchedVoice : public ::testing::TestWithParam<OutputCase>
{
};
} // namespace

TEST (Voices, NamesAndShortLabels)
{
    const char* names[] = { "Kick", "Snare", "Clap", "Rim", "Closed Hat", "Open Hat", "Tom", "Shaker" };
    const char* labels[] = { "KICK", "SNARE", "CLAP", "RIM", "C HAT", "O HAT", "TOM", "SHAKER" };

    for (int v = 0; v < drums::numVoices; ++v)
    {
        EXPECT_STREQ (drums::voiceName (v), names[v]);
        EXPECT_STREQ (drums::voiceShort (v), labels[v]);
    }

    // Indices past either end of the voice range give an empty name instead of failing.
    EXPECT_STREQ (drums::voiceName (8), "");
    EXPECT_STREQ (drums::voiceShort (-1), "");
}

TEST (Voices, SilenceIsExactlyZero)
{
    // A default-constructed engine with no prepare call and no hit must still write every sample,
    // and write it as exact zero.
    Engine e;
    auto out = renderBlock (e, 512);

    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (out.left[(size_t) i], 0.0f);
        ASSERT_EQ (out.right[(size_t) i], 0.0f);
    }
}

TEST (Voices, NoiseSourceStartsFromItsSeed)
{
    Engine e;
    // xorshift32 with shifts 13, 17 and 5 from the engine's fixed seed. Dividing by 2^31 maps the
    // state onto 0..2, and subtracting 1 maps it onto -1..1.
    std::uint32_t x = 625341585u;

    for (int i = 0; i < 4; ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        EXPECT_EQ (e.nextNoise(), (float) x * (1.0f / 2147483648.0f) - 1.0f);
    }
}

TEST_P (PitchedVoice, FollowsItsFormulaThroughPanAndOutputStage)
{
    const auto c = GetParam();
    auto e = plainEngine (c.sampleRate, c.drive, c.volume);
    // Tone is forced to 0 here so that PitchedReference describes the hit exactly.
    e.voice[c.voice] = { c.tune, c.decay, 0.0f, c.level, c.pan };

    PitchedReference ref { c.voice, c.decay, c.tune, (float) c.sampleRate };
    // Drive sets the tanh slope k: drive 0 gives 0.6, drive 1 gives 3.6.
    const float k = 3.0f * c.drive + 0.6f;
    // Volume in dB to linear gain: -6 dB gives about 0.501, +6 dB about 1.995.
    const float g = std::pow (10.0f, c.volume / 20.0f);
    // Equal-power pan: pan 0 gives 0.7071 to each side, and pan -1 gives gL = 1, gR = 0.
    const float gL = std::sqrt (0.5f * (1.0f - c.pan));
    const float gR = std::sqrt (0.5f * (1.0f + c.pan));

    e.startHit (c.voice, c.velocity);

    // 0.4 s of output, e.g. 19200 samples at 48 kHz, which covers the attack, the pitch sweep and
    // part of the decay.
    const int n = (int) (0.4 * c.sampleRate);
    auto out = renderBlock (e, n);
    float peak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float s = ref.next() * c.velocity * c.level;
        // The output stage divides tanh(k x) by sqrt(k), so its small-signal gain is sqrt(k) *
        // 1.4142 * g and its ceiling is 1.4142 * g / sqrt(k).
        const float expectL = std::tanh (k * s * gL) / std::sqrt (k) * 1.4142f * g;
        const float expectR = std::tanh (k * s * gR) / std::sqrt (k) * 1.4142f * g;
        ASSERT_NEAR (out.left[(size_t) i], expectL, 2e-5f) << "sample " << i;
        ASSERT_NEAR (out.right[(size_t) i], expectR, 2e-5f) << "sample " << i;
        // The peak sums both sides because a hard-panned case is silent on one of them.
        peak = std::max (peak, std::abs (out.left[(size_t) i]) + std::abs (out.right[(size_t) i]));
    }

    // The muted case (level 0) only has to match its all-zero expectation, since it has no peak to
    // require.
    if (c.level > 0.0f)
        EXPECT_GT (peak, 0.01f);
}

// The cases cover four sample rates, both hard pans, tune of ±12, drive 0 to 1, volume -36 to +6
// dB, and one muted kick.
INSTANTIATE_TEST_SUITE_P (Voices, PitchedVoice, ::testing::Values (
    // voice, decay, tune, velocity, level, pan, drive, volume, rate
    OutputCase { drums::kick, 0.5f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 48000.0 },
    OutputCase { drums::kick, 0.2f, 7.0f, 0.775f, 0.95f, -1.0f, 0.2f, -6.0f, 44100.0 },
    OutputCase { drums::kick, 1.0f, -12.0f, 1.0f, 1.0f, 1.0f, 1.0f, 6.0f, 96000.0 },
    OutputCase { drums::kick, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.2f, -6.0f, 48000.0 },
    OutputCase { drums::tom, 0.5f, 0.0f, 1.0f, 0.6f, -0.3f, 0.2f, -6.0f, 48000.0 },
    OutputCase { drums::tom, 0.0f, 12.0f, 0.5f, 1.0f, 0.4f, 0.0f, -36.0f, 48000.0 },
    OutputCase { drums::tom, 1.0f, -5.0f, 1.0f, 1.0f, 0.0f, 0.7f, 0.0f, 22050.0 }));

TEST (Voices, PanLawAndSmallSignalGain)
{
    // A quiet centred kick: the output is sqrt(0.6) * 1.4142 * 0.7071 of the
    // voice on each side, and a pan of -1 leaves the right side exactly 0.
    for (float pan : { -1.0f, 0.0f, 0.5f, 1.0f })
    {
        auto e = plainEngine();
        // At level 1e-4, tanh(k x) differs from k x by a relative amount near (k x)^2 / 3, far
        // below the 1e-8 tolerance, so the stage is linear. Its gain sqrt(0.6) * 1.4142 is about
        // 1.0954.
        e.voice[drums::kick] = { 0.0f, 0.5f, 0.0f, 1.0e-4f, pan };
        e.startHit (drums::kick, 1.0f);
        auto out = renderBlock (e, 2000);
        PitchedReference ref { drums::kick, 0.5f, 0.0f, 48000.0f };

        for (int i = 0; i < 2000; ++i)
        {
            const float s = ref.next() * 1.0e-4f;
            EXPECT_NEAR (out.left[(size_t) i], 1.0954f * std::sqrt (0.5f * (1.0f - pan)) * s, 1e-8f);
            EXPECT_NEAR (out.right[(size_t) i], 1.0954f * std::sqrt (0.5f * (1.0f + pan)) * s, 1e-8f);

            // On the hard-panned side the gain is sqrt(0) = 0 and tanh(0) = 0, so the silent side
            // must be exactly zero, not merely small.
            if (pan == -1.0f)
                ASSERT_EQ (out.right[(size_t) i], 0.0f);
            if (pan == 1.0f)
                ASSERT_EQ (out.left[(size_t) i], 0.0f);
        }
    }
}

TEST (Voices, LoudMixSaturatesTowardsTheCeiling)
{
    // Every voice at full level on one side drives the tanh stage into its
    // ceiling of 1.4142 g / sqrt(k) and never past it.
    auto e = plainEngine (48000.0, 0.0f, -6.0f);
    // With drive 0 (k = 0.6) and -6 dB, the ceiling is 1.4142 * 0.501 / 0.7746, about 0.915.
    const float ceiling = 1.4142f * std::pow (10.0f, -6.0f / 20.0f) / std::sqrt (0.6f);

    for (int v = 0; v < drums::numVoices; ++v)
    {
        // Pan -1 puts every voice on the left with gain 1, so the left channel carries the whole
        // mix.
        e.voice[v].pan = -1.0f;
        e.startHit (v, 1.0f);
        // Hitting each voice twice makes both of its slots sound at once and pushes the sum
        // further into saturation.
        e.startHit (v, 1.0f);
    }

    auto out = renderBlock (e, 4800);
    float peak = 0.0f;

    for (float x : out.left)
        peak = std::max (peak, std::abs (x));

    EXPECT_LE (peak, ceiling);
    // Reaching 90% of the ceiling shows that the stage really saturates, and not just that the mix
    // stays quiet.
    EXPECT_GT (peak, 0.9f * ceiling);
}

TEST (Voices, MonoOutputTakesTheLeftGainOnly)
{
    auto e = plainEngine();
    e.voice[drums::tom].pan = 1.0f;
    e.voice[drums::kick].pan = -1.0f;
    e.voice[drums::kick].level = 0.5f;
    e.startHit (drums::tom, 1.0f);

    std::vector<float> mono (1000, 99.0f);
    // A null right pointer renders mono, which carries only the left-side gain of each voice.
    e.render (mono.data(), nullptr, 1000);

    for (float x : mono)
        ASSERT_EQ (x, 0.0f); // the tom is panned fully right

    // The kick, hard left at level 0.5, starts with this block. Sample 500 is about 10 ms into it,
    // and the mono buffer is overwritten by this second render.
    e.startHit (drums::kick, 1.0f);
    e.render (mono.data(), nullptr, 1000);
    EXPECT_NE (mono[500], 0.0f);
}

namespace
{
// The end times in the cases are seven or eight time constants of a voice's envelope (exp(-7) is
// about 9e-4, exp(-8) about 3.4e-4), plus any delay before the decay begins, such as the clap's 34
// ms.
struct EndCase
{
    int voice;
    float decay;
    double endSeconds; // as the voice defines it
};

class VoiceEnd : public ::testing::TestWithParam<EndCase>
{
};
} // namespace

TEST_P (VoiceEnd, EndsAfterItsTimeThenStaysExactlySilent)
{
    const auto c = GetParam();
    // A low rate keeps the longest case short: the kick at decay 1 ends after 4.76 s, about 38080
    // samples.
    const double rate = 8000.0;
    auto e = plainEngine (rate);
    e.voice[c.voice].decay = c.decay;
    e.startHit (c.voice, 1.0f);

    // The hit plays every sample up to and including the first whose t (kept
    // in single precision, as the hit keeps it) is past its end.
    const auto end = (float) c.endSeconds;
    // The count starts at 1 for the first sample past the end. For example, an end of 0.0002 s at
    // 8 kHz counts t = 0 and t = 0.000125, then stops at 0.00025, giving 3.
    int expected = 1;
    for (float t = 0.0f; ! (t > end); t += (float) (1.0 / rate))
        ++expected;

    int played = 0;
    float out[1];

    // A lone hit sounds from the voice's first slot. The cap of expected + 10 ends the loop even
    // if the hit never finishes.
    while (e.hits[2 * c.voice].active && played < expected + 10)
    {
        e.render (out, nullptr, 1);
        ++played;
    }

    // A tolerance of one sample allows for float rounding where t lands close to the end time.
    EXPECT_NEAR (played, expected, 1);

    // 800 samples is 0.1 s at this rate. Once the hit has ended it must contribute exact zeros,
    // not a decayed residue.
    auto after = renderBlock (e, 800);

    for (int i = 0; i < 800; ++i)
    {
        ASSERT_EQ (after.left[(size_t) i], 0.0f);
        ASSERT_EQ (after.right[(size_t) i], 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Voices, VoiceEnd, ::testing::Values (
    EndCase { drums::kick, 0.5f, 7 * (0.6 * 0.25 + 0.08) },
    EndCase { drums::kick, 1.0f, 7 * 0.68 },
    EndCase { drums::snare, 0.4f, 7 * (0.4 * 0.4 + 0.06) },
    EndCase { drums::clap, 0.45f, 0.034 + 7 * (0.35 * 0.45 + 0.05) },
    EndCase { drums::clap, 0.0f, 0.034 + 7 * 0.05 },
    EndCase { drums::rim, 0.3f, 8 * (0.06 * 0.3 + 0.012) },
    EndCase { drums::closedHat, 0.3f, 8 * (0.12 * 0.3 + 0.015) },
    EndCase { drums::openHat, 1.0f, 8 * 1.32 },
    EndCase { drums::tom, 0.5f, 7 * (0.7 * 0.5 + 0.1) },
    EndCase { drums::shaker, 0.35f, 8 * (0.15 * 0.35 + 0.03) + 0.012 },
    EndCase { drums::shaker, 0.0f, 8 * 0.03 + 0.012 }));

TEST (Voices, DecayActsOnASoundingHitAtOnce)
{
    // The tom's envelope is exp(-t / f) with the f of the moment: halfway
    // through, a new decay takes over without waiting for a new hit.
    auto e = plainEngine();
    e.voice[drums::tom].decay = 1.0f;
    e.startHit (drums::tom, 1.0f);
    // 4800 samples is 0.1 s. Decay 1 gives f = 0.8 s, and decay 0 gives f = 0.1 s, so the envelope
    // jumps from exp(-0.125) to exp(-1) at once.
    renderBlock (e, 4800);
    e.voice[drums::tom].decay = 0.0f;
    float out[1];
    e.render (out, nullptr, 1);

    // Rebuild the expectation: phase as the reference runs it, envelope with
    // the new time constant 0.1 at the same t.
    PitchedReference ref { drums::tom, 1.0f, 0.0f, 48000.0f };
    for (int i = 0; i < 4800; ++i)
        ref.next();

    // Decay affects only the envelope and not the phase, so changing it on the reference after the
    // same 4800 steps reproduces the engine's state.
    ref.decay = 0.0f;
    const float s = ref.next();
    // The defaults give drive 0 (k = 0.6), volume 0 dB (g = 1) and centre pan (gain sqrt(0.5)).
    EXPECT_NEAR (out[0], std::tanh (0.6f * s * std::sqrt (0.5f)) / std::sqrt (0.6f) * 1.4142f, 1e-6f);
}

namespace
{
// `got` sounds as `expected` does, to within 1e-4 of its peak, and
// `expected` is not silence.
void expectTheSameSound (const std::vector<float>& got, const std::vector<float>& expected)
{
    ASSERT_EQ (got.size(), expected.size());
    float peak = 0.0f, worst = 0.0f;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        peak = std::max (peak, std::abs (expected[i]));
        worst = std::max (worst, std::abs (got[i] - expected[i]));
    }

    // Requiring a real peak keeps two silent signals from passing trivially.
    EXPECT_GT (peak, 1e-3f);
    // The tolerance is relative to the peak, so quiet and loud voices are held to the same
    // standard.
    EXPECT_LE (worst, 1e-4f * peak);
}
} // namespace

TEST (Voices, DecayTurnedWhileAHitRingsLandsWhereThatDecayWouldBe)
{
    // 50 ms into a hit its Decay is turned; the next 50 ms must be those of a
    // hit that always had the new decay, for every voice and both ways,
    // including the voices whose decay starts late (kick, clap, shaker).
    constexpr int before = 2400, after = 2400;

    for (int v = 0; v < drums::numVoices; ++v)
    {
        for (auto [from, to] : { std::pair { 1.0f, 0.2f }, std::pair { 0.2f, 1.0f } })
        {
            SCOPED_TRACE (std::string (drums::voiceName (v)) + " from " + std::to_string (from) + " to " + std::to_string (to));
            auto turned = plainEngine();
            turned.voice[v].decay = from;
            turned.startHit (v, 1.0f);
            // 2400 samples is 50 ms, past the start of every delayed decay (kick at 4 ms, shaker
            // at 12 ms, clap at 34 ms).
            renderBlock (turned, before);
            turned.voice[v].decay = to;
            // Only the left channel is compared: with centre pan and the same gain on both sides,
            // the right channel carries the same samples.
            const auto got = renderBlock (turned, after).left;

            auto always = plainEngine();
            always.voice[v].decay = to;
            always.startHit (v, 1.0f);
            renderBlock (always, before);
            // Both engines start fresh and play the same hit for the same number of samples, so
            // they draw the same noise. The only difference left is the decay history.
            const auto expected = renderBlock (always, after).left;

            expectTheSameSound (got, expected);
        }
    }
}

TEST (Voices, DecayTurnedReachesARetriggeredHit)
{
    // The second of two hits sounds from the voice's other slot while the
    // first fades out; its Decay turned 50 ms in must land where that decay
    // would be, as it does for a lone hit. Both runs fade the first hit alike,
    // so they draw the same noise.
    constexpr int gap = 480, before = 2400, after = 2400;

    for (int v = 0; v < drums::numVoices; ++v)
    {
        SCOPED_TRACE (drums::voiceName (v));

        const auto twoHits = [v] (Engine& e)
        {
            e.startHit (v, 1.0f);
            // 480 samples is 10 ms between the two hits, shorter than any voice's sound, so the
            // second hit always finds the first still sounding.
            renderBlock (e, gap);
            e.startHit (v, 1.0f);
            // The first hit's fade lasts 192 samples (4 ms at 48 kHz), so it is gone long before
            // the compared block starts.
            renderBlock (e, before);
        };

        auto turned = plainEngine();
        turned.voice[v].decay = 1.0f;
        twoHits (turned);
        turned.voice[v].decay = 0.0f;
        const auto got = renderBlock (turned, after).left;

        auto always = plainEngine();
        always.voice[v].decay = 0.0f;
        twoHits (always);
        const auto expected = renderBlock (always, after).left;

        expectTheSameSound (got, expected);
    }
}

TEST (Voices, RetriggerKeepsAtMostTwoHitsAndFadesTheOlder)
{
    auto e = plainEngine();
    auto& a = e.hits[2 * drums::snare];
    auto& b = e.hits[2 * drums::snare + 1];

    e.startHit (drums::snare, 1.0f);
    EXPECT_TRUE (a.active);
    EXPECT_FALSE (b.active);
    renderBlock (e, 50);

    // A fade rate of 1/192 per sample takes the older hit from full to zero in 192 samples, 4 ms
    // at 48 kHz.
    e.startHit (drums::snare, 0.8f); // A is taken: B gets the new hit, A fades
    EXPECT_TRUE (b.active);
    EXPECT_EQ (b.velocity, 0.8f);
    EXPECT_FLOAT_EQ (a.fadeRate, 1.0f / 192.0f);
    EXPECT_EQ (b.fadeRate, 0.0f);
    renderBlock (e, 20);

    e.startHit (drums::snare, 0.5f); // both sound: the older (A) is overwritten, B fades
    EXPECT_TRUE (a.active);
    EXPECT_EQ (a.t, 0.0f);
    EXPECT_EQ (a.fadeRate, 0.0f);
    EXPECT_EQ (a.velocity, 0.5f);
    EXPECT_FLOAT_EQ (b.fadeRate, 1.0f / 192.0f);

    // The fading hit is gone after 192 samples, and not before 190.
    renderBlock (e, 190);
    EXPECT_TRUE (b.active);
    renderBlock (e, 3);
    EXPECT_FALSE (b.active);
    EXPECT_TRUE (a.active);

    // Equal ages: B is the one overwritten.
    auto f = plainEngine();
    f.startHit (drums::rim, 1.0f);
    f.startHit (drums::rim, 1.0f);
    // The second of the two hits put slot A into its fade.
    EXPECT_EQ (f.hits[2 * drums::rim].fadeRate, 1.0f / 192.0f);
    f.startHit (drums::rim, 0.3f);
    EXPECT_EQ (f.hits[2 * drums::rim + 1].velocity, 0.3f);
    EXPECT_EQ (f.hits[2 * drums::rim + 1].fadeRate, 0.0f);
}

TEST (Voices, RetriggerCutsTheOlderOfTwoSoundingHitsInEitherSlot)
{
    // Hits 40 samples apart: after two the older sounds in slot A, after
    // three in slot B. The next hit takes the older one's slot at once, and
    // the hit before it fades from the other slot.
    struct Case
    {
        // olderSlot is 0 for slot A and 1 for slot B.
        int hitsBefore, olderSlot;
    };

    for (auto c : { Case { 2, 0 }, Case { 3, 1 } })
    {
        SCOPED_TRACE (std::to_string (c.hitsBefore) + " hits before");
        auto e = plainEngine();

        for (int k = 0; k < c.hitsBefore; ++k)
        {
            e.startHit (drums::tom, 1.0f);
            renderBlock (e, 40);
        }

        auto& older = e.hits[2 * drums::tom + c.olderSlot];
        auto& newer = e.hits[2 * drums::tom + 1 - c.olderSlot];
        ASSERT_TRUE (older.active && newer.active);
        // t counts time since the hit started, so the larger t marks the older hit.
        ASSERT_GT (older.t, newer.t);
        const float ageOfNewer = newer.t;

        e.startHit (drums::tom, 0.5f);
        EXPECT_EQ (older.t, 0.0f);
        EXPECT_EQ (older.velocity, 0.5f);
        EXPECT_EQ (older.fadeRate, 0.0f);
        // The newer hit is not restarted; it only starts to fade from where it is.
        EXPECT_EQ (newer.t, ageOfNewer);
        EXPECT_FLOAT_EQ (newer.fadeRate, 1.0f / 192.0f);
    }
}

TEST (Voices, AFadedHitReturnsZeroAndFreesItsSlot)
{
    auto e = plainEngine();
    e.startHit (drums::shaker, 1.0f);
    auto& h = e.hits[2 * drums::shaker];
    // At a rate of 0.5 the fade takes two samples: the first is scaled by 0.5, and the second
    // reaches zero.
    h.fadeRate = 0.5f;
    // voiceSample is called directly here instead of through render, so updateBlockValues is
    // called first.
    e.updateBlockValues();
    e.voiceSample (drums::shaker, h); // fade 0.5
    EXPECT_TRUE (h.active);
    // When the fade reaches zero, that sample is already exactly zero and the slot is freed on the
    // same call.
    EXPECT_EQ (e.voiceSample (drums::shaker, h), 0.0f);
    EXPECT_FALSE (h.active);
}

TEST (Voices, ClosedHatChokesTheOpenHat)
{
    auto e = plainEngine();
    e.startHit (drums::openHat, 1.0f);
    e.startHit (drums::openHat, 1.0f); // both open-hat slots sound
    // The second open-hat hit put slot A into a fade. Clearing it leaves both open hats at full,
    // so the choke alone decides when they stop.
    e.hits[2 * drums::openHat].fadeRate = 0.0f;
    renderBlock (e, 10);

    e.startHit (drums::closedHat, 1.0f);

    for (int s : { 2 * drums::openHat, 2 * drums::openHat + 1 })
        EXPECT_FLOAT_EQ (e.hits[s].fadeRate, 1.0f / 576.0f);

    EXPECT_EQ (e.hits[2 * drums::closedHat].fadeRate, 0.0f);

    // Both slots die together between 570 and 580 samples after the choke, which fits a 576-sample
    // fade.
    renderBlock (e, 570);
    EXPECT_TRUE (e.hits[2 * drums::openHat].active);
    renderBlock (e, 10);
    EXPECT_FALSE (e.hits[2 * drums::openHat].active);
    EXPECT_FALSE (e.hits[2 * drums::openHat + 1].active);
    EXPECT_TRUE (e.hits[2 * drums::closedHat].active);

    // A closed hat does not shorten a choke that is already faster.
    e.startHit (drums::openHat, 1.0f);
    e.startHit (drums::openHat, 1.0f);
    e.startHit (drums::closedHat, 1.0f);
    // The retrigger fade of 1/192 is faster than the choke's 1/576, so the faster rate is kept.
    EXPECT_FLOAT_EQ (e.hits[2 * drums::openHat].fadeRate, 1.0f / 192.0f);
}

TEST (Voices, ClapIsSilentInTheGapBeforeItsTail)
{
    // 0.033 <= t < 0.034: no burst is sounding and the tail has not begun.
    auto e = plainEngine();
    e.startHit (drums::clap, 1.0f);
    // The claps are 12 ms bursts starting at 0, 10 and 21 ms, so the last one stops at 33 ms and
    // the tail starts at 34 ms. 1700 samples is about 35.4 ms.
    auto out = renderBlock (e, 1700);
    int silent = 0;

    for (int i = 0; i < 1700; ++i)
    {
        const double t = i / 48000.0;

        // The checked window covers samples 1585 to 1631, 47 of them. Samples within about 0.1 ms
        // of either edge are left unchecked, because the hit keeps t in single precision.
        if (t > 0.03301 && t < 0.03399)
        {
            EXPECT_EQ (out.left[(size_t) i], 0.0f) << i;
            ++silent;
        }
        else if (t < 0.0329 || t > 0.0341)
        {
            EXPECT_NE (out.left[(size_t) i], 0.0f) << i;
        }
    }

    EXPECT_GE (silent, 45);
}

TEST (Voices, KickAndTomDrawNoiseOnlyInTheirFirstThreeMilliseconds)
{
    // One draw for every sample whose t (kept in single precision) is below 3 ms.
    int draws = 0;
    // At 48 kHz this counts the samples in the first 3 ms, about 144, using the same float
    // stepping the hit uses.
    for (float t = 0.0f; t < 0.003f; t += 1.0f / 48000.0f)
        ++draws;

    for (int v : { (int) drums::kick, (int) drums::tom })
    {
        auto e = plainEngine();
        e.startHit (v, 1.0f);
        renderBlock (e, 200);

        // The noise state of a fresh engine stepped by that many draws is the state a hit should
        // leave once its noise phase is over.
        Engine count;
        for (int i = 0; i < draws; ++i)
            count.nextNoise();
        EXPECT_EQ (e.noise, count.noise);

        renderBlock (e, 4000);
        // No draws happen after 3 ms: 4000 more samples leave the state unchanged.
        EXPECT_EQ (e.noise, count.noise);
    }
}

TEST (Voices, SilentVoiceStillDrawsItsNoise)
{
    // Level 0 mutes the snare but leaves the noise sequence of the hat after it.
    Engine loud = plainEngine(), muted = plainEngine();
    muted.voice[drums::snare].level = 0.0f;
    // Hard panning puts the snare alone on the left and the hat alone on the right.
    muted.voice[drums::closedHat].pan = loud.voice[drums::closedHat].pan = 1.0f;
    muted.voice[drums::snare].pan = loud.voice[drums::snare].pan = -1.0f;

    for (auto* e : { &loud, &muted })
    {
        e->startHit (drums::snare, 1.0f);
        e->startHit (drums::closedHat, 1.0f);
    }

    auto a = renderBlock (loud, 2000);
    auto b = renderBlock (muted, 2000);

    // The hat draws its noise after the snare's draws. Identical hat output means the muted snare
    // still consumed its share of the noise sequence.
    EXPECT_EQ (a.right, b.right); // the hat, alone on the right
    EXPECT_NE (a.left, b.left);
    EXPECT_EQ (std::vector<float> (2000, 0.0f), b.left);
}

TEST (Voices, TwoFreshEnginesSoundTheSame)
{
    Engine a, b;

    for (auto* e : { &a, &b })
        for (int v = 0; v < drums::numVoices; ++v)
            e->startHit (v, 0.9f);

    auto x = renderBlock (a, 9600);
    auto y = renderBlock (b, 9600);
    EXPECT_EQ (x.left, y.left);
    EXPECT_EQ (x.right, y.right);

    // Eight voices at velocity 0.9, all sounding at once, must not produce NaN or infinity
    // anywhere.
    for (float s : x.left)
        ASSERT_TRUE (std::isfinite (s));
}

TEST (Voices, ActivityJumpsToOneAndHalvesEvery80Ms)
{
    auto e = plainEngine();
    e.startHit (drums::rim, 1.0f);
    EXPECT_EQ (e.activity[drums::rim], 1.0f);
    EXPECT_EQ (e.activity[drums::kick], 0.0f);

    // 3840 samples is 80 ms at 48 kHz, one halving.
    renderBlock (e, 3840);
    EXPECT_NEAR (e.activity[drums::rim], 0.5f, 1e-5f);
    renderBlock (e, 1920);
    // Two blocks of 1920 samples give another 80 ms, so the decay must not depend on how the
    // output is split into blocks.
    renderBlock (e, 1920);
    EXPECT_NEAR (e.activity[drums::rim], 0.25f, 1e-5f);
}

TEST (Voices, PrepareSilencesHitsAndKeepsNoiseAndSnapshot)
{
    Engine e;
    e.voice[drums::rim].tune = 5.0f;
    e.startHit (drums::rim, 1.0f);
    renderBlock (e, 100);
    const auto noise = e.noise;

    // prepare stops every hit but keeps the noise state and the voice settings; the tune set
    // before it must survive.
    e.prepare (96000.0);

    for (auto& h : e.hits)
        EXPECT_FALSE (h.active);

    EXPECT_EQ (e.noise, noise);
    EXPECT_EQ (e.voice[drums::rim].tune, 5.0f);
    EXPECT_EQ (e.sampleRate, 96000.0f);
    EXPECT_EQ (e.invSampleRate, 1.0f / 96000.0f);
}

namespace
{
// Gain of a section at frequency f.
double gainAt (const drums::Biquad& q, double f, double sampleRate)
{
    // w is the normalised angular frequency. z1 holds e^(-jw), the value of z^-1 on the unit
    // circle, and z2 holds its square.
    const double w = 2.0 * pi * f / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    // a0 is taken as 1, since a section stores its coefficients already divided by a0.
    return std::abs (((double) q.b0 + (double) q.b1 * z1 + (double) q.b2 * z2) / (1.0 + (double) q.a1 * z1 + (double) q.a2 * z2));
}
} // namespace

TEST (Voices, CookbookSections)
{
    const double rate = 48000.0;
    auto lp = drums::Biquad::lowPass (5000.0, 0.7, rate);
    auto hp = drums::Biquad::highPass (1200.0, 0.7, rate);
    auto bp = drums::Biquad::bandPass (1100.0, 1.4, rate);

    EXPECT_NEAR (gainAt (lp, 0.0, rate), 1.0, 1e-6);
    // A cookbook low-pass has gain exactly Q at its corner, here 0.7.
    EXPECT_NEAR (gainAt (lp, 5000.0, rate), 0.7, 1e-5); // |H(f0)| = Q
    EXPECT_NEAR (gainAt (hp, 0.0, rate), 0.0, 1e-6);
    // 24000 Hz is the Nyquist frequency at 48 kHz, where a high-pass passes at unity.
    EXPECT_NEAR (gainAt (hp, 24000.0, rate), 1.0, 1e-5);
    // A band-pass with b0 = alpha has unity gain at its centre and zero at DC.
    EXPECT_NEAR (gainAt (bp, 1100.0, rate), 1.0, 1e-5);
    EXPECT_NEAR (gainAt (bp, 0.0, rate), 0.0, 1e-6);
}

TEST (Voices, FiltersFollowTuneAndToneWithinLimits)
{
    // Hats at 8 kHz: the band-pass would sit at 10 kHz, above 0.45 * 8000 = 3600.
    auto e = plainEngine (8000.0);
    e.voice[drums::closedHat].tone = 1.0f;
    e.startHit (drums::closedHat, 1.0f);
    auto expect = drums::Biquad::bandPass (3600.0, 1.2, 8000.0);
    EXPECT_FLOAT_EQ (e.hits[2 * drums::closedHat].filter[0].b0, expect.b0);
    EXPECT_FLOAT_EQ (e.hits[2 * drums::closedHat].filter[0].a1, expect.a1);

    // Snare at 48 kHz tuned an octave up: high-pass at 2400 Hz, low-pass at 5000 + 7000 T.
    auto f = plainEngine();
    f.voice[drums::snare] = { 12.0f, 0.5f, 0.25f, 1.0f, 0.0f };
    f.startHit (drums::snare, 1.0f);
    // Tune 12 doubles the 1200 Hz high-pass to 2400 Hz. Tone 0.25 gives a low-pass at 5000 + 7000
    // × 0.25 = 6750 Hz.
    auto hp = drums::Biquad::highPass (2400.0, 0.7, 48000.0);
    auto lp = drums::Biquad::lowPass (6750.0, 0.7, 48000.0);
    EXPECT_FLOAT_EQ (f.hits[2 * drums::snare].filter[0].b0, hp.b0);
    EXPECT_FLOAT_EQ (f.hits[2 * drums::snare].filter[1].b0, lp.b0);

    // The kick and the tom keep both sections passing through; the rim its second.
    f.startHit (drums::kick, 1.0f);
    f.startHit (drums::rim, 1.0f);
    // A pass-through section has b0 = 1 and every other coefficient 0, the same defaults as
    // Section below.
    EXPECT_EQ (f.hits[2 * drums::kick].filter[0].b0, 1.0f);
    EXPECT_EQ (f.hits[2 * drums::kick].filter[1].b1, 0.0f);
    EXPECT_EQ (f.hits[2 * drums::rim].filter[1].b0, 1.0f);
    EXPECT_NE (f.hits[2 * drums::rim].filter[0].b0, 1.0f);
}

TEST (Voices, FastFunctionsMatchTheLibrary)
{
    // The argument is in cycles, not radians. The range runs well past one cycle, covering
    // negative and large phases.
    for (double phase = -3.0; phase < 3000.0; phase += 0.0137)
        ASSERT_NEAR (drums::sineOfCyclesDouble (phase), std::sin (2.0 * pi * phase), 2e-9) << phase;

    for (float x = -12.0f; x < 12.0f; x += 0.001f)
    {
        const float t = std::tanh (x);
        ASSERT_NEAR (drums::tanhOf (x), t, 3e-7f) << x;
        // Near zero the absolute bound is loose compared with tanh itself, so a relative bound of
        // 4e-7 applies there too.
        if (std::abs (x) < 0.5f)
            ASSERT_NEAR (drums::tanhOf (x), t, 4e-7f * std::abs (t)) << x;
    }

    EXPECT_EQ (drums::tanhOf (0.0f), 0.0f);
    EXPECT_NEAR (drums::tanhOf (1.0e-20f), 1.0e-20f, 1e-26f);
    // Large inputs must saturate to exactly ±1, which keeps the output stage's ceiling exact.
    EXPECT_EQ (drums::tanhOf (100.0f), 1.0f);
    EXPECT_EQ (drums::tanhOf (-100.0f), -1.0f);

    // The range stays inside single precision: e^80 is about 5.5e34, below the float maximum of
    // about 3.4e38, and e^-80 is about 1.8e-35, above the smallest normal float.
    for (float x = -80.0f; x < 80.0f; x += 0.01f)
        ASSERT_NEAR (drums::expOf (x) / std::exp (x), 1.0f, 5e-7f) << x;
}

namespace
{
// A cookbook section designed in double and run in single precision, written
// out here so that the engine's filters are checked against their definition.
struct Section
{
    // The defaults describe a pass-through section, which is what a voice gets for any filter it
    // does not set.
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f, z1 = 0.0f, z2 = 0.0f;

    enum Kind { lowPass, highPass, bandPass };

    static Section design (Kind kind, double f0, double q, double sampleRate)
    {
        // These are the standard RBJ cookbook terms. The band-pass uses the form with a 0 dB peak.
        const double w0 = 2.0 * pi * f0 / sampleRate, c = std::cos (w0), alpha = std::sin (w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        double b[3];

        if (kind == lowPass)
            b[0] = (1.0 - c) / 2.0, b[1] = 1.0 - c, b[2] = (1.0 - c) / 2.0;
        else if (kind == highPass)
            b[0] = (1.0 + c) / 2.0, b[1] = -(1.0 + c), b[2] = (1.0 + c) / 2.0;
        else
            b[0] = alpha, b[1] = 0.0, b[2] = -alpha;

        // All five coefficients are divided by a0 in double and only then rounded to float. The
        // delay states z1 and z2 start at zero.
        return { (float) (b[0] / a0), (float) (b[1] / a0), (float) (b[2] / a0), (float) (-2.0 * c / a0), (float) ((1.0 - alpha) / a0) };
    }

    float operator() (float x)
    {
        // Transposed direct form II: z1 and z2 carry the partial sums from earlier samples.
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// One hit of a voice as its definition gives it, drawing from its own copy of
// the shared noise source.
struct VoiceDefinition
{
    int voice;
    drums::VoiceParams p;
    float sampleRate;
    std::uint32_t noiseState = 625341585u;
    double phase[6] {};
    Section f0, f1;
    float t = 0.0f;

    VoiceDefinition (int v, drums::VoiceParams params, float rate) : voice (v), p (params), sampleRate (rate)
    {
        // Cutoffs are computed in double from the tune ratio r and the tone T, with a cap at 0.45
        // of the rate.
        const double r = std::pow (2.0, p.tune / 12.0), T = p.tone, top = 0.45 * rate;
        // Tuned cutoffs are clamped to between 20 Hz and the cap. Fixed ones are only capped.
        const auto tuned = [top] (double f) { return std::min (std::max (f, 20.0), top); };
        const auto fixed = [top] (double f) { return std::min (f, top); };

        switch (v)
        {
            case drums::snare:
                f0 = Section::design (Section::highPass, tuned (1200.0 * r), 0.7, rate);
                f1 = Section::design (Section::lowPass, tuned (5000.0 + 7000.0 * T), 0.7, rate);
                break;
            case drums::clap:
                f0 = Section::design (Section::bandPass, tuned (1100.0 * r), 1.4, rate);
                f1 = Section::design (Section::highPass, fixed (600.0), 0.7, rate);
                break;
            case drums::rim:
                f0 = Section::design (Section::bandPass, tuned (1700.0 * r), 4.0, rate);
                break;
            case drums::closedHat:
            case drums::openHat:
                f0 = Section::design (Section::bandPass, tuned ((7000.0 + 3000.0 * T) * r), 1.2, rate);
                f1 = Section::design (Section::highPass, tuned (6000.0 * r), 0.7, rate);
                break;
            case drums::shaker:
                f0 = Section::design (Section::highPass, tuned ((4500.0 + 4000.0 * T) * r), 0.7, rate);
                f1 = Section::design (Section::lowPass, fixed (13000.0), 0.7, rate);
                break;
            // The kick and the tom keep both sections as pass-throughs.
            default:
                break;
        }
    }

    float noise()
    {
        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 17;
        noiseState ^= noiseState << 5;
        // This is the engine's xorshift on a private copy. It matches the engine only while the
        // engine's noise has served just this hit since the seed. Because 2^31 is a power of two,
        // dividing here gives the same float as multiplying by its reciprocal.
        return (float) noiseState / 2147483648.0f - 1.0f;
    }

    float sine (int i) const { return (float) std::sin (2.0 * pi * phase[i]); }

    // By an increment of frequency times 1 / rate, in single precision.
    void advance (int i, float hz, bool wraps)
    {
        // The increment is rounded to float before it is added to the double phase, the same split
        // PitchedReference uses.
        phase[i] += hz * (1.0f / sampleRate);
        if (wraps && phase[i] > 1.0)
            phase[i] -= 1.0;
    }

    float next()
    {
        const float r = std::pow (2.0f, p.tune / 12.0f), D = p.decay, T = p.tone;
        float value = 0.0f;

        switch (voice)
        {
            case drums::kick:
            {
                const float f = 0.6f * D * D + 0.08f;
                // Tone deepens the kick's pitch sweep from 1.2 (tone 0) to 4.2 (tone 1).
                advance (0, 46.0f * r * (1.0f + (1.2f + 3.0f * T) * std::exp (-t / 0.028f)), true);
                const float a = t < 0.004f ? 0.7f + 0.3f * t / 0.004f : std::exp (-(t - 0.004f) / f);
                // The ternary draws noise only while t is under 3 ms. The click fades linearly
                // from 0.25 × T to zero over that time.
                const float click = t < 0.003f ? 0.25f * T * (1.0f - t / 0.003f) * noise() : 0.0f;
                value = std::tanh (1.3f * sine (0)) * a + click;
                break;
            }
            case drums::snare:
            {
                const float f = 0.4f * D + 0.06f;
                // The snare's two body tones are 185 Hz, with a short upward sweep, and 330 Hz.
                // Neither phase is wrapped.
                advance (0, 185.0f * r * (1.0f + 0.5f * std::exp (-t / 0.01f)), false);
                advance (1, 330.0f * r, false);
                const float body = 0.6f * sine (0) + 0.3f * sine (1);
                const float y = f1 (f0 (noise()));
                // Tone trades noise against body: at T = 0 the noise is scaled by 0.6 and the body
                // by 1, at T = 1 by 1.8 and 0.4. The body always decays with a 50 ms constant.
                value = 1.2f * (T + 0.5f) * std::exp (-t / f) * y + (1.0f - 0.6f * T) * std::exp (-t / 0.05f) * body;
                break;
            }
            case drums::clap:
            {
                const float tau = 0.35f * D + 0.05f;
                float e = 0.0f;
                if (t >= 0.034f)
                    e = std::exp (-(t - 0.034f) / tau);
                else
                    for (float s : { 0.0f, 0.010f, 0.021f })
                        if (s <= t && t < s + 0.012f)
                            e = std::max (e, std::exp (-(t - s) / 0.0045f));
                // Noise is drawn on every sample, even in the gap where e = 0, so the draw count
                // does not depend on the envelope.
                value = 2.2f * (0.6f + 0.6f * T) * e * f1 (f0 (noise()));
                break;
            }
            case drums::rim:
            {
                const float f = 0.06f * D + 0.012f;
                advance (0, 820.0f * r, false);
                advance (1, 1690.0f * r, false);
                // The rim's two tones are summed in double before rounding, and only its first
                // filter section is used.
                const float tonal = (float) (0.6 * (std::sin (2.0 * pi * phase[0]) + 0.6 * std::sin (2.0 * pi * phase[1])));
                value = std::exp (-t / f) * (tonal + (T + 0.4f) * f0 (noise()));
                break;
            }
            case drums::closedHat:
            case drums::openHat:
            {
                // The open hat's time constant at decay 1 is 1.2 + 0.12 = 1.32 s, which is the
                // figure its end-time case multiplies.
                const float f = voice == drums::closedHat ? 0.12f * D + 0.015f : 1.2f * D + 0.12f;
                // Six square-wave oscillators, summed to a value from -6 to +6. Tone fades them
                // out in favour of noise.
                const float hz[6] = { 410.6f, 608.8f, 739.2f, 1045.4f, 1080.0f, 1600.0f };
                float q = 0.0f;
                for (int i = 0; i < 6; ++i)
                {
                    advance (i, hz[i] * r, true);
                    q += phase[i] < 0.5 ? 1.0f : -1.0f;
                }
                const float x = 0.18f * (1.0f - T) * q + (0.3f + 0.7f * T) * noise();
                value = 1.6f * std::exp (-t / f) * f1 (f0 (x));
                break;
            }
            case drums::shaker:
            {
                const float f = 0.15f * D + 0.03f;
                // A linear 12 ms attack that reaches 1 where the exponential decay takes over.
                const float e = t < 0.012f ? t / 0.012f : std::exp (-(t - 0.012f) / f);
                value = 0.9f * e * f1 (f0 (noise()));
                break;
            }
            default:
                break;
        }

        t += 1.0f / sampleRate;
        return value;
    }
};
} // namespace

TEST (Voices, NoiseVoicesAndTheKicksToneFollowTheirDefinition)
{
    struct Case
    {
        int voice;
        drums::VoiceParams p; // tune, decay, tone (level and pan unused)
        float sampleRate;
    };

    const Case cases[] {
        { drums::snare, { 3.0f, 0.3f, 0.7f }, 48000.0f },
        { drums::snare, { -12.0f, 1.0f, 0.0f }, 44100.0f },
        { drums::clap, { -4.0f, 0.6f, 0.9f }, 48000.0f },
        { drums::rim, { 5.0f, 0.8f, 0.2f }, 48000.0f },
        { drums::closedHat, { 2.0f, 0.5f, 0.3f }, 48000.0f },
        { drums::closedHat, { 0.0f, 0.3f, 1.0f }, 22050.0f }, // band-pass capped at 0.45 of the rate
        { drums::openHat, { -7.0f, 0.2f, 0.8f }, 48000.0f },
        { drums::shaker, { 9.0f, 0.4f, 0.5f }, 96000.0f },
        { drums::kick, { 1.0f, 0.5f, 0.8f }, 48000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (drums::voiceName (c.voice));
        SCOPED_TRACE (c.sampleRate);
        auto e = plainEngine (c.sampleRate);
        e.voice[c.voice] = c.p;
        // The per-block values are brought up to date before the hit starts, because samples are
        // taken through voiceSample directly.
        e.updateBlockValues();
        e.startHit (c.voice, 0.8f);

        VoiceDefinition definition (c.voice, c.p, c.sampleRate);
        auto& hit = e.hits[2 * c.voice];
        int samples = 0;
        float peak = 0.0f, worst = 0.0f;

        // The comparison runs for as long as the engine keeps the hit active, so the engine's own
        // end point sets the length.
        for (; hit.active; ++samples)
        {
            // The engine scales the hit by its velocity of 0.8. The definition is unscaled, so the
            // expectation is multiplied here.
            const float expected = definition.next() * 0.8f;
            const float got = e.voiceSample (c.voice, hit);
            worst = std::max (worst, std::abs (got - expected));
            peak = std::max (peak, std::abs (expected));
        }

        // At least 50 ms must be compared, so that a hit which ends at once cannot pass.
        EXPECT_GT (samples, (int) (0.05f * c.sampleRate));
        EXPECT_GT (peak, 0.1f);
        // For the 22050 Hz hat case the band-pass wants 10000 Hz and is capped at 9922.5 Hz. Even
        // then every sample must agree to within 5e-6 of the peak.
        EXPECT_LT (worst, 5e-6f * peak);
    }
}
