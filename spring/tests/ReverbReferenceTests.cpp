// The engine runs its stages chunk by chunk (the spring two samples at a
// time, the network with its modulation, freeze and shimmer windows worked
// out ahead). Here a plain rendering, one sample through every stage in
// turn, checks that the staging changes nothing, also while freeze switches.

#include "spring/FastSine.h"
#include "spring/ReverbEngine.h"
#include "spring/tests/ReverbTestSignals.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <tuple>
#include <vector>

using namespace vellmark::test;
using vellmark::reverb::Engine;
using vellmark::reverb::Params;
using vellmark::reverb::sin2pi;

namespace
{
constexpr float twoPi = 6.2831853f;

// Coefficient k for the update s += (x − s)·k, which is a one-pole lowpass at hz; at 48 kHz, 1800
// Hz gives 1 − e^(−0.2356) ≈ 0.21.
float onePole (float hz, float sr) { return 1.0f - std::exp (-twoPi * hz / sr); }
// Per-sample glide coefficient for a time constant in seconds; 0.02 s at 48 kHz gives k ≈ 1/960,
// so about 63 % of a step is covered after 960 samples.
float smoother (float seconds, float sr) { return 1.0f - std::exp (-1.0f / (seconds * sr)); }

// A circular line read with the four-point Catmull-Rom cubic, the distance
// limited to 1 … length − 4.
struct PlainLine
{
    std::vector<float> buffer;
    // Slot the next push writes; the newest sample sits at write − 1, and once the buffer is full,
    // write holds the oldest.
    int write = 0;

    explicit PlainLine (int length = 1) : buffer ((size_t) length, 0.0f) {}

    int size() const { return (int) buffer.size(); }
    // Wraps any index, negative ones included, into the buffer: size 10 and i = −3 give 7.
    float at (int i) const { return buffer[(size_t) (((i % size()) + size()) % size())]; }

    void push (float x)
    {
        buffer[(size_t) write] = x;
        write = (write + 1) % size();
    }

    // d counts samples back from write, so d = 1 returns the last pushed sample exactly; with
    // write = 10 and d = 2.25, p = 7.75 blends slots 6 to 9 with t = 0.75.
    float read (float d) const
    {
        d = d < 1.0f ? 1.0f : std::min ((float) (size() - 4), d);
        const double p = (double) write - d;
        const auto i = (int) std::floor (p);
        const auto t = (float) (p - i);
        const float ym1 = at (i - 1), y0 = at (i), y1 = at (i + 1), y2 = at (i + 2);
        // Horner form of the cubic; it gives y0 at t = 0 and y1 at t = 1.
        return y0 + t * (0.5f * (y1 - ym1) + t * ((ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2) + t * (1.5f * (y0 - y1) + 0.5f * (y2 - ym1))));
    }
};

// The whole engine, one sample at a time, for blocks no longer than a chunk.
struct PlainReverb
{
    float sr;
    PlainLine preDelay[2], lines[8], diffusers[2][4], springLine[2];
    // lowCut is indexed [stage][channel], two cascaded stages per channel; damping holds one
    // lowpass state per network line.
    float lowCut[2][2] {}, damping[8] {};
    // LFO phases in cycles (0 … 1), started apart so the eight lines do not move together.
    float lfo[8] { 0.0f, 0.13f, 0.27f, 0.41f, 0.55f, 0.66f, 0.79f, 0.91f };
    // Length is a power of two so positions wrap with a mask.
    std::vector<float> shimmer;
    int shimmerWrite = 0;
    // shimmerOut is added to the network input on the next sample, closing the shimmer loop.
    float shimmerPhase = 0.0f, shimmerOut = 0.0f, shimmerHighpass = 0.0f;
    float springPhase = 0.0f, allpass[2][48] {}, springTone[2][2] {}, springHighpass[2] {}, springFeedback[2] {};
    float springDelay[2];
    // On the first block, the smoothed values jump to their targets instead of gliding from the
    // defaults below.
    bool snap = true;
    float inputGain = 1, freeze = 0, outputGain = 1, mix = 0.3f, width = 1, engaged = 1, preDelaySamples = 1;

    explicit PlainReverb (float rate) : sr (rate)
    {
        for (auto& l : preDelay)
            l = PlainLine ((int) (0.27 * rate) + 4);
        for (auto& l : lines)
            l = PlainLine ((int) (0.13 * rate) + 4);

        const double ms[4] = { 3.1, 4.7, 7.9, 11.3 };
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 4; ++s)
                diffusers[ch][s] = PlainLine (std::max (1, (int) ((ch == 0 ? 1.0 : 1.07) * ms[s] * 0.001 * rate)));

        size_t n = 1;
        // Smallest power of two of at least 0.2 s: 9600 samples at 48 kHz gives 16384.
        while (n < (size_t) (int) (0.2 * rate))
            n *= 2;
        shimmer.assign (n, 0.0f);

        for (auto& l : springLine)
            l = PlainLine ((int) (0.06 * rate) + 4);
        springDelay[0] = 0.0371f * rate;
        // Spring delays in samples, 1780.8 and 2078.4 at 48 kHz, well inside the 2884-sample lines
        // even with ±28.8 samples of modulation.
        springDelay[1] = 0.0433f * rate;
    }

    // Works in place; when right is null, left feeds both channels and only left is written.
    void process (float* left, float* right, int n, const Params& p)
    {
        // Targets and coefficients of the block.
        const float inputTarget = p.freeze || ! p.engaged ? 0.0f : 1.0f, freezeTarget = p.freeze ? 1.0f : 0.0f;
        // Output is in dB, floored at −36 dB (0.0158489 = 10^(−36/20)) and capped at +12 dB.
        const float outputTarget = p.output < -36.0f ? 0.0158489f : std::pow (10.0f, std::min (p.output, 12.0f) / 20.0f);
        const float mixTarget = std::clamp (p.mix, 0.0f, 1.0f), widthTarget = std::clamp (p.width, 0.0f, 1.5f);
        const float engagedTarget = p.engaged ? 1.0f : 0.0f;
        // Milliseconds to a read distance; the + 1 keeps zero pre-delay at the line's minimum
        // distance of 1. 7 ms at 48 kHz gives 337.
        const float preDelayTarget = std::clamp (p.predelay, 0.0f, 250.0f) * 0.001f * sr + 1.0f;

        if (snap)
        {
            inputGain = inputTarget, freeze = freezeTarget, outputGain = outputTarget, mix = mixTarget;
            width = widthTarget, engaged = engagedTarget, preDelaySamples = preDelayTarget;
            snap = false;
        }

        const float k20 = smoother (0.02f, sr), k100 = smoother (0.1f, sr), kLowCut = onePole (std::clamp (p.lowcut, 20.0f, 600.0f), sr);
        const float decay = std::clamp (p.decay, 0.2f, 20.0f);

        const float plate[8] = { 0.0113f, 0.0149f, 0.0187f, 0.0221f, 0.0269f, 0.0313f, 0.0359f, 0.0417f };
        const float hall[8] = { 0.0293f, 0.0371f, 0.0419f, 0.0533f, 0.0617f, 0.0719f, 0.0831f, 0.0973f };
        // Type 1 takes the plate lengths in seconds; types 2 and 3 take the hall lengths.
        const float* len = p.type == 1 ? plate : hall;
        const float modHz[8] = { 0.31f, 0.43f, 0.57f, 0.67f, 0.79f, 0.89f, 1.03f, 1.13f };
        // depth is the modulation swing in samples: mod 0.8 at 48 kHz gives 34.56.
        const float g = p.type == 1 ? 0.68f : 0.55f, depth = p.mod * 0.0009f * sr;
        // Tone 0.6 puts the damping at 1500·10^0.6 ≈ 5970 Hz, capped at 0.45·sr.
        const float kDamp = onePole (std::min (0.45f * sr, 1500.0f * std::pow (10.0f, p.tone)), sr);
        const float kShimmer = onePole (250.0f, sr), window = 0.05f * sr;

        // Spring feedback scale: decay 1.5 gives 0.001^(0.04/1.5) ≈ 0.83, kept within 0.55 … 0.97,
        // and freeze pins it at 0.97.
        const float drive = p.freeze ? 0.97f : std::clamp (std::pow (0.001f, 0.04f / decay), 0.55f, 0.97f);
        const float kLoop = onePole (1800.0f * std::pow (3.0f, p.tone), sr), kOut = onePole (2500.0f * std::pow (2.6f, p.tone), sr);
        const float kHigh = onePole (280.0f, sr);

        for (int i = 0; i < n; ++i)
        {
            // Input stage.
            inputGain += (inputTarget - inputGain) * k20;
            preDelaySamples += (preDelayTarget - preDelaySamples) * k100;
            float x[2] = { left[i] * inputGain, (right != nullptr ? right[i] : left[i]) * inputGain };

            for (int ch = 0; ch < 2; ++ch)
            {
                preDelay[ch].push (x[ch]);
                // Pushing before reading lets a distance of 1 return this very sample.
                x[ch] = preDelay[ch].read (preDelaySamples);

                for (auto& stage : lowCut)
                {
                    stage[ch] += (x[ch] - stage[ch]) * kLowCut;
                    // Each stage subtracts its own lowpass, so two cascaded one-pole highpasses
                    // remove the lows.
                    x[ch] -= stage[ch];
                }
            }

            float wet[2];

            if (p.type == 0)
            {
                springPhase += 0.9f / sr;
                if (springPhase >= 1.0f)
                    springPhase -= 1.0f;

                for (int ch = 0; ch < 2; ++ch)
                {
                    springHighpass[ch] += (x[ch] - springHighpass[ch]) * kHigh;
                    // Input highpassed at 280 Hz plus the previous sample's feedback.
                    float v = 0.6f * (x[ch] - springHighpass[ch]) + springFeedback[ch];

                    // 48 first-order allpasses with coefficient 0.62 in series; each state carries
                    // into the next sample.
                    for (auto& state : allpass[ch])
                    {
                        const float y = -0.62f * v + state;
                        state = v + 0.62f * y;
                        v = y;
                    }

                    springLine[ch].push (v);
                    // tapA swings ±0.0006·sr (28.8 samples at 48 kHz) at 0.9 Hz, the right
                    // channel's LFO a third of a cycle (0.37) ahead.
                    const float tapA = springLine[ch].read (springDelay[ch] + 0.0006f * sr * sin2pi (springPhase + 0.37f * (float) ch));
                    const float tapB = springLine[ch].read (0.33f * springDelay[ch]);
                    springTone[ch][0] += (tapA - springTone[ch][0]) * kLoop;
                    springTone[ch][1] += (tapA + 0.35f * tapB - springTone[ch][1]) * kOut;
                    // tanh keeps the fed-back loop tone within ±1.
                    springFeedback[ch] = std::tanh (drive * springTone[ch][0]);
                    // Algebraically 1.26·springTone[ch][1]; adding and removing x can differ from
                    // that by float rounding.
                    wet[ch] = 0.9f * ((x[ch] + 1.4f * springTone[ch][1]) - x[ch]);
                }
            }
            else
            {
                if (p.type == 3)
                    for (auto& in : x)
                        in += (1.0f - freeze) * shimmerOut;

                for (int ch = 0; ch < 2; ++ch)
                    for (auto& d : diffusers[ch])
                    {
                        // buffer[write] is the oldest sample, so each diffuser is an allpass with
                        // a delay equal to its full length.
                        const float y = d.buffer[(size_t) d.write] - g * x[ch];
                        d.push (x[ch] + g * y);
                        x[ch] = y;
                    }

                float t[8], y[8];

                for (int l = 0; l < 8; ++l)
                {
                    lfo[l] += modHz[l] / sr;
                    if (lfo[l] >= 1.0f)
                        lfo[l] -= 1.0f;

                    t[l] = lines[l].read (len[l] * sr + 2.0f + depth * sin2pi (lfo[l]));
                    damping[l] += (t[l] - damping[l]) * kDamp;
                    // −60 dB over decay seconds: a 0.0293 s line with decay 1.5 gives 10^(−0.0586)
                    // ≈ 0.874.
                    const float gain = std::pow (10.0f, -3.0f * len[l] / decay);
                    // As freeze reaches 1, the gain becomes 1 and the damping is bypassed, so the
                    // loop stops losing energy.
                    y[l] = (gain + freeze * (1.0f - gain)) * (damping[l] + freeze * (t[l] - damping[l]));
                }

                for (int r = 0; r < 8; ++r)
                {
                    float u = 0.0f;
                    for (int c = 0; c < 8; ++c)
                        u += (std::bitset<3> ((unsigned) (r & c)).count() % 2 == 0 ? 1.0f : -1.0f) * y[c];

                    const float sign = (r & 2) != 0 ? -1.0f : 1.0f;
                    // Rows take the left input when r is even and the right when odd, negated when
                    // bit 1 is set: row 2 gets −0.5·left.
                    float v = u * 0.353553385f + 0.5f * sign * x[r & 1];

                    if (std::abs (v) >= 1.5f)
                        v = std::copysign (1.5f + 0.5f * std::tanh (2.0f * (std::abs (v) - 1.5f)), v);

                    lines[r].push (v);
                }

                // Even lines make the left output and odd lines the right, with alternating signs.
                wet[0] = 0.42f * (t[0] - t[2] + t[4] - t[6]);
                wet[1] = 0.42f * (t[1] - t[3] + t[5] - t[7]);

                if (p.type == 3)
                {
                    const int size = (int) shimmer.size(), mask = size - 1;
                    shimmer[(size_t) (shimmerWrite & mask)] = (wet[0] + wet[1]) * 0.5f;
                    shimmerWrite = (shimmerWrite + 1) & mask;

                    shimmerPhase += 1.0f / window;
                    if (shimmerPhase >= 1.0f)
                        shimmerPhase -= 1.0f;
                    float q2 = shimmerPhase + 0.5f;
                    if (q2 >= 1.0f)
                        q2 -= 1.0f;

                    float out = 0.0f;
                    for (float q : { shimmerPhase, q2 })
                    {
                        // The distance falls from window + 2 to 2 as q goes from 0 to 1, so the
                        // read moves two samples per written one and the pitch rises an octave.
                        float position = (float) shimmerWrite - ((1.0f - q) * window + 2.0f);
                        while (position < 0.0f)
                            position += (float) size;
                        const int k = (int) position;
                        const float frac = position - (float) k;
                        // The grains are half a cycle apart, so sin²(πq) + cos²(πq) keeps their
                        // summed weight at 1.
                        const float weight = sin2pi (0.5f * q); // sin (pi q)
                        out += (shimmer[(size_t) (k & mask)] * (1.0f - frac) + shimmer[(size_t) ((k + 1) & mask)] * frac) * weight * weight;
                    }

                    shimmerHighpass += (out - shimmerHighpass) * kShimmer;
                    shimmerOut = (out - shimmerHighpass) * 0.32f;
                }
            }

            // Output stage.
            freeze += (freezeTarget - freeze) * k20;
            outputGain += (outputTarget - outputGain) * k20;
            mix += (mixTarget - mix) * k20;
            width += (widthTarget - width) * k20;
            engaged += (engagedTarget - engaged) * k20;

            const float mid = (wet[0] + wet[1]) * 0.5f, side = (wet[0] - wet[1]) * 0.5f * width;
            // mix 0.6 gives dry min(0.8, 1) = 0.8 and wet min(1.2, 1) = 1; engaged 0 leaves the
            // dry at 1.
            const float dry = 1.0f + engaged * (std::min (2.0f * (1.0f - mix), 1.0f) - 1.0f), wetGain = std::min (2.0f * mix, 1.0f);
            left[i] = outputGain * (left[i] * dry + (mid + side) * wetGain);
            if (right != nullptr)
                right[i] = outputGain * (right[i] * dry + (mid - side) * wetGain);
        }
    }
};
} // namespace

TEST (ReverbStaging, EveryTypeMatchesAPlainRenderingWhileFreezeSwitches)
{
    juce::ScopedNoDenormals noDenormals;
    // 160 blocks of 512 are 81920 samples, about 1.7 s at 48 kHz.
    constexpr int block = 512, blocks = 160; // 1.7 s at 48 kHz

    // Noise throughout; freeze on for blocks 30 to 69 and 110 to 129, its
    // 20 ms glides running across chunk boundaries. The loud noise drives the
    // network's lines past their soft limit.
    const auto frozen = [] (int b) { return (b >= 30 && b < 70) || (b >= 110 && b < 130); };

    for (int run = 0; run < 8; ++run)
    {
        // run % 4 covers all four types, each once at level 0.5 and once at 4.0.
        const int type = run % 4;
        const float level = run < 4 ? 0.5f : 4.0f;
        SCOPED_TRACE (testing::Message() << "type " << type << ", noise at " << level);
        const auto input = noise ((size_t) (block * blocks), level, 21);
        Params p;
        p.type = type;
        p.decay = 1.5f;
        p.predelay = 7.0f;
        p.mod = 0.8f;
        p.tone = 0.6f;
        p.mix = 0.6f;
        p.width = 1.2f;

        Engine engine;
        engine.prepare (48000.0, block);
        PlainReverb plain (48000.0f);
        // Both renderings start from the same copy and overwrite it in place.
        auto staged = input, reference = input;
        double worst = 0.0, peak = 0.0;

        for (int b = 0; b < blocks; ++b)
        {
            p.freeze = frozen (b);
            const auto at = (size_t) (b * block);
            engine.process (staged.left.data() + at, staged.right.data() + at, block, p);
            plain.process (reference.left.data() + at, reference.right.data() + at, block, p);
        }

        for (size_t i = 0; i < input.size(); ++i)
        {
            // The reverb's part of the output, without the dry signal.
            for (auto [a, r, in] : { std::tuple (staged.left[i], reference.left[i], input.left[i]),
                                     std::tuple (staged.right[i], reference.right[i], input.right[i]) })
            {
                worst = std::max (worst, (double) std::abs (a - r));
                // 0.8 is the dry gain that mix 0.6 gives, so r − 0.8·in keeps the reverb's part
                // for scaling the tolerance.
                peak = std::max (peak, (double) std::abs (r - 0.8f * in));
            }
        }

        EXPECT_GT (peak, 0.1);
        // The error must stay under 3e-6 of the wet peak, so the check scales with the signal
        // level.
        EXPECT_LT (worst, 3e-6 * peak);
    }
}
