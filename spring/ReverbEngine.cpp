/*
 * Runs the reverb sample by sample over chunks no longer than chunkSize, sending each chunk down
 * the spring path or the network path according to p.type. prepare must come first: it sizes the
 * pre-delay, line, diffuser, shimmer, spring and per-block work buffers from the sample rate and
 * maximum block size, clears the filter states, and sets snap. Each run turns Params into a Block
 * of targets and coefficients; on the first run after prepare, snap makes the smoothed values jump
 * straight to those targets. inputSample applies the smoothed input gain, pre-delay and low-cut,
 * and outputSample smooths mix, width, engage and output gain, then blends dry with a mid/side wet
 * signal.
 */
#include "spring/ReverbEngine.h"

#include "pedal/MixLaw.h"
#include "spring/Coefficients.h"

#include <algorithm>
#include <cmath>

namespace vellmark::reverb
{
namespace
{
constexpr float diffuserMs[Engine::numDiffuserStages] = { 3.1f, 4.7f, 7.9f, 11.3f };
// The right channel's diffuser stages are 1.07 times longer: at 48 kHz stage 0 is 148 samples on
// the left and 158 on the right.
constexpr float diffuserSpread[2] = { 1.0f, 1.07f };
} // namespace

void SpringChannel::clear() noexcept
{
    std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
    std::fill (std::begin (allpass), std::end (allpass), 0.0f);
    toneState[0] = toneState[1] = 0.0f;
    highpass = 0.0f;
    feedback = 0.0f;
}

void Engine::prepare (double rate, int maxBlock)
{
    const auto sr = (float) rate;
    sampleRate = sr;

    for (auto& line : preDelay)
        line.reset ((int) (0.27f * sr) + 4);

    for (auto& line : lines)
        line.reset ((int) (0.13f * sr) + 4);

    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < numDiffuserStages; ++s)
            diffusers[ch][s].reset (std::max (1, (int) (diffuserSpread[ch] * diffuserMs[s] * 0.001f * sr)));

    // The next power of two at or above 0.2 s: at 48 kHz that is 9600 rounded up to 16384.
    int shimmerLength = 1;
    while (shimmerLength < (int) (0.2f * sr))
        shimmerLength *= 2;
    shimmerBuffer.assign ((size_t) shimmerLength, 0.0f);

    for (auto& spring : springs)
        spring.line.reset ((int) (0.06f * sr) + 4);
    springs[0].delay = 0.0371f * sr;
    springs[1].delay = 0.0433f * sr;

    // Per-chunk buffers hold at least 64 samples; modulation holds numLines values per sample and
    // shimmerTrack four.
    work[0].assign ((size_t) std::max (64, maxBlock), 0.0f);
    work[1] = work[0];

    for (auto& copy : springInput)
        copy.reserve (work[0].size());

    modulation.assign (work[0].size() * numLines, 0.0f);
    freezeTrack.assign (work[0].size(), 0.0f);
    shimmerTrack.assign (work[0].size() * 4, 0.0f);

    std::fill (std::begin (damping), std::end (damping), 0.0f);
    for (auto& stage : lowCutState)
        stage[0] = stage[1] = 0.0f;
    shimmerOut = 0.0f;
    shimmerHighpass = 0.0f;
    for (auto& spring : springs)
        spring.clear();

    // The next run sets the smoothed values straight to their targets instead of gliding from
    // stale ones.
    snap = true;
}

void Engine::process (float* left, float* right, int numSamples, const Params& params) noexcept
{
    const auto chunk = chunkSize();

    // Not prepared yet: nothing to run on, and a chunk of 0 would never advance.
    if (chunk <= 0)
        return;

    // Each chunk is at most chunkSize samples so the per-chunk buffers suffice; a null right
    // pointer is passed on to mean mono.
    for (int offset = 0; offset < numSamples; offset += chunk)
        run (left + offset,
             right != nullptr ? right + offset : nullptr,
             std::min (chunk, numSamples - offset),
             params);
}

Engine::Block Engine::makeBlock (const Params& p) const noexcept
{
    const auto sr = sampleRate;
    Block b;

    b.inputTarget = (p.freeze || ! p.engaged) ? 0.0f : 1.0f;
    b.freezeTarget = p.freeze ? 1.0f : 0.0f;
    // Levels below -36 dB use 0.0158489, which is 10^(-36/20); levels above +12 dB are capped at
    // +12.
    b.outputTarget = p.output < -36.0f ? 0.0158489f : std::pow (10.0f, std::min (p.output, 12.0f) / 20.0f);
    b.mixTarget = p.mix < 0.0f ? 0.0f : std::min (p.mix, 1.0f);
    b.widthTarget = p.width < 0.0f ? 0.0f : std::min (p.width, 1.5f);
    b.engagedTarget = p.engaged ? 1.0f : 0.0f;
    // Milliseconds clamped to 0..250 and turned into samples plus one: 100 ms at 48 kHz gives
    // 4801.
    b.preDelayTarget = (p.predelay < 0.0f ? 0.0f : std::min (p.predelay, 250.0f) * 0.001f) * sr + 1.0f;

    // 20 ms smoothing for gains and mix, 100 ms for the pre-delay time, and an 8 Hz low-pass for
    // the lamp.
    b.k20 = timeConstant (0.02f, sr);
    b.k100 = timeConstant (0.1f, sr);
    b.kLowCut = onePole (std::clamp (p.lowcut, 20.0f, 600.0f), sr);
    b.kLamp = onePole (8.0f, sr);
    b.decay = std::clamp (p.decay, 0.2f, 20.0f);
    return b;
}

void Engine::run (float* left, float* right, int numSamples, const Params& p) noexcept
{
    // run itself never handles more than chunkSize samples, even when called with a longer count.
    const auto n = std::min (numSamples, chunkSize());

    if (n <= 0)
        return;

    const auto b = makeBlock (p);

    if (snap)
    {
        inputGain = b.inputTarget;
        freezeAmount = b.freezeTarget;
        outputGain = b.outputTarget;
        mixAmount = b.mixTarget;
        widthAmount = b.widthTarget;
        engaged = b.engagedTarget;
        preDelaySamples = b.preDelayTarget;
        snap = false;
    }

    if (p.type == 0)
        runSpring (left, right, n, p, b);
    else
        runNetwork (left, right, n, b, makeNetworkBlock (p, b.decay));
}

void Engine::inputSample (float inLeft, float inRight, const Block& b, float& xL, float& xR) noexcept
{
    // The input fades over 20 ms when freeze or bypass sets its target to 0, and the pre-delay
    // time glides over 100 ms.
    inputGain += (b.inputTarget - inputGain) * b.k20;
    preDelaySamples += (b.preDelayTarget - preDelaySamples) * b.k100;

    float x[2] = { inLeft * inputGain, inRight * inputGain };

    for (int ch = 0; ch < 2; ++ch)
    {
        auto& line = preDelay[ch];
        line.write (x[ch]);
        auto y = line.read (preDelaySamples);

        for (int stage = 0; stage < 2; ++stage)
        {
            auto& s = lowCutState[stage][ch];
            // Two one-pole high-passes at the same corner in series give a steeper low cut than
            // one.
            s += (y - s) * b.kLowCut;
            y -= s;
        }

        x[ch] = y;
    }

    xL = x[0];
    xR = x[1];
}

void Engine::outputSample (float* left, float* right, int i, float wL, float wR, const Block& b) noexcept
{
    freezeAmount += (b.freezeTarget - freezeAmount) * b.k20;
    outputGain += (b.outputTarget - outputGain) * b.k20;
    mixAmount += (b.mixTarget - mixAmount) * b.k20;
    widthAmount += (b.widthTarget - widthAmount) * b.k20;
    engaged += (b.engagedTarget - engaged) * b.k20;

    const auto mid = (wL + wR) * 0.5f;
    // Width scales only the side signal: 0 gives a mono wet signal, and values up to 1.5 widen it.
    const auto side = (wL - wR) * 0.5f * widthAmount;
    const auto gains = pedal::mixLaw (mixAmount, engaged);

    left[i] = outputGain * (left[i] * gains.dry + (mid + side) * gains.wet);

    if (right != nullptr)
        right[i] = outputGain * (right[i] * gains.dry + (mid - side) * gains.wet);

    // The lamp follows 3 × |mid|, capped at 1, through the 8 Hz low-pass.
    lamp += (std::min (1.0f, 3.0f * std::abs (mid)) - lamp) * b.kLamp;
}

} // namespace vellmark::reverb
