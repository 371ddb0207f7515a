/*
 * Checks the analysis measures against signals whose answers are known beforehand: a pure sine, a
 * sine clipped at half its peak, a noise burst placed twice in silence, noise through a band-pass
 * filter, and a mix of two sines. Each test builds its signal with the signal helpers and compares
 * each measure with a value that follows from the signal's construction, within a small tolerance.
 */
#include "tests/e2e/Analysis.h"
#include "tests/e2e/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vellmark::e2e
{
namespace
{
constexpr double rate = 48000.0;

Span whole (const std::vector<float>& v)
{
    return span (v, 0, (int) v.size());
}

// Noise through a state-variable band-pass at `centre` with damping k.
std::vector<float> bandPassedNoise (double centre, double k, int frames)
{
    const auto input = noise (0.5f, frames, 7).left;
    // g prewarps the centre for the sampling rate; a1 to a3 are the filter's coefficients, and ic1
    // and ic2 carry its two integrators' states from one sample to the next.
    const double g = std::tan (M_PI * centre / rate);
    const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    double ic1 = 0.0, ic2 = 0.0;
    std::vector<float> out (input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        const double v3 = input[i] - ic2;
        const double band = a1 * ic1 + a2 * v3;
        const double low = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * band - ic1;
        ic2 = 2.0 * low - ic2;
        // The band output's gain at the centre is 1 / k, so scaling it by k gives unit gain there.
        out[i] = (float) (k * band);
    }
    return out;
}

TEST (Analysis, SineMeasures)
{
    const auto tone = sine (750.0, 0.5f, 1 << 14, rate).left;
    const auto middle = span (tone, 2048, 8192);

    // A pure sine's peak over its RMS is the square root of 2, about 1.414, and harmonics far
    // below -100 dB show that the measure adds almost none of its own.
    EXPECT_NEAR (toneAmplitude (middle, 750.0, rate), 0.5f, 0.005f);
    EXPECT_NEAR (crestFactor (middle), std::sqrt (2.0f), 0.01f);
    EXPECT_LT (harmonicsDb (middle, 750.0, 9, rate), -100.0f);
}

TEST (Analysis, HardClippingShowsHarmonicsAndLowersTheCrestFactor)
{
    auto tone = sine (750.0, 1.0f, 1 << 14, rate).left;
    for (auto& s : tone)
        s = std::clamp (s, -0.5f, 0.5f);
    const auto middle = span (tone, 2048, 8192);

    // A sine clipped at half its peak: harmonics -12.7 dB, crest factor 1.13
    // (its Fourier series).
    EXPECT_NEAR (harmonicsDb (middle, 750.0, 9, rate), -12.67f, 0.2f);
    EXPECT_NEAR (crestFactor (middle), 1.131f, 0.01f);
}

TEST (Analysis, AlignFindsADelayedCopyAndItsGain)
{
    const auto burst = noise (0.5f, 240, 3).left;
    std::vector<float> recorded (6000, 0.0f);
    for (size_t i = 0; i < burst.size(); ++i)
    {
        recorded[512 + i] += burst[i];
        // The copies, 240 frames each at 512 and at 4000, do not overlap, and both end before
        // frame 6000, so each delay range passed to align below holds exactly one of them.
        recorded[4000 + i] += 0.25f * burst[i];
    }

    const auto dry = align (whole (recorded), whole (burst), 0, 2000);
    const auto echo = align (whole (recorded), whole (burst), 2000, 5000);

    EXPECT_EQ (dry.delay, 512);
    EXPECT_NEAR (dry.correlation, 1.0f, 1e-4f);
    EXPECT_EQ (echo.delay, 4000);
    EXPECT_NEAR (gainAt (whole (recorded), whole (burst), echo.delay), 0.25f, 1e-4f);
}

TEST (Analysis, BandCentreOfBandPassedNoise)
{
    for (const double centre : { 450.0, 1000.0, 4500.0 })
    {
        const auto filtered = bandPassedNoise (centre, 0.933, 24000);
        const auto spectrum = powerSpectrum (whole (filtered), 11);
        // Compared in octaves: 0.1 allows the found centre to be about 7% off, since 2 to the
        // power 0.1 is about 1.072.
        EXPECT_NEAR (std::log2 (bandCentre (spectrum, 50.0, 20000.0, rate)), std::log2 (centre), 0.1) << centre;
    }
}

TEST (Analysis, BandShareOfTwoTones)
{
    auto low = sine (100.0, 0.5f, 1 << 14, rate).left;
    const auto high = sine (8000.0, 0.25f, 1 << 14, rate).left;
    for (size_t i = 0; i < low.size(); ++i)
        low[i] += high[i];

    const auto spectrum = powerSpectrum (whole (low), 12);
    // Power goes with the amplitude squared, 0.25 against 0.0625, so the low tone holds 0.25 /
    // 0.3125 = 0.8 of it and the high tone 0.2.
    EXPECT_NEAR (bandShare (spectrum, 20.0, 300.0, rate), 0.8f, 0.02f);
    EXPECT_NEAR (bandShare (spectrum, 5000.0, 20000.0, rate), 0.2f, 0.02f);
}

} // namespace
} // namespace vellmark::e2e
