/*
 * Runs the drive pedal's path in chunks no longer than the prepared block size. process first
 * turns the settings into per-block constants. inputStage then captures the dry input, splits off
 * the lows and drives the rest at the base rate. That signal goes up through the oversampler into
 * shapeStage, comes back down, and reaches outputStage, which filters, re-adds the delayed lows,
 * gates, levels and mixes sample by sample. Smoothers, filter states, delay lines and meters
 * persist between calls; prepare must run first and resets them.
 */
#include "drive/DriveEngine.h"

#include "pedal/MixLaw.h"
#include "pedal/OnePole.h"

#include <algorithm>
#include <cmath>

namespace vellmark::drive
{
namespace
{
using pedal::frequencyCoefficient;
using pedal::timeCoefficient;

// Each 20 dB is a factor of ten: 18 dB gives about 7.94 and -6 dB about 0.5.
float decibelsToGain (float dB)
{
    return std::pow (10.0f, dB / 20.0f);
}
} // namespace

// Everything the controls decide for one block.
struct Engine::BlockConstants
{
    int mode = overdrive;
    float driveTarget = 1.0f;
    float lowGain = 1.0f, highGain = 1.0f; // tone tilt
    float bias = 0.0f;
    bool splitOn = false;
    float splitCoefficient = 0.0f;
    float lowpassCoefficient = 0.0f;
    float gateThreshold = 0.0f;            // 0: gate off
    float holdLength = 1.0f;               // Crush: oversampled samples per held value
    float steps = 128.0f;                  // Crush: quantiser steps per unit
    float levelTarget = 1.0f, mixTarget = 1.0f, engagedTarget = 1.0f, autoTarget = 1.0f;
};

Engine::Engine() = default;
Engine::~Engine() = default;

std::unique_ptr<juce::dsp::Oversampling<float>> Engine::makeOversampler()
{
    // Factor 2^2 at maximum quality: stage 1 transition 0.05 / -90 dB up and
    // 0.06 / -75 dB down, stage 2 0.1 / -80 dB up and 0.12 / -65 dB down.
    return std::make_unique<juce::dsp::Oversampling<float>> (
        2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
}

void Engine::prepare (double newSampleRate, int newMaxBlock)
{
    // A block size of 0 or less would leave nothing to chunk by.
    maxBlock = std::max (1, newMaxBlock);

    oversampler = makeOversampler();
    oversampler->initProcessing ((size_t) maxBlock);
    latency = (int) std::lroundf (oversampler->getLatencyInSamples());

    sampleRate = (float) newSampleRate;
    // Two 2x stages make four times the base rate; the crusher's hold length is counted at this
    // rate.
    oversampledRate = 4.0f * sampleRate;

    const auto scratch = (size_t) std::max (64, maxBlock);

    for (int ch = 0; ch < 2; ++ch)
    {
        dryBuffer[ch].assign (scratch, 0.0f);
        lowBuffer[ch].assign (scratch, 0.0f);
        // Sized for the latency plus headroom, because outputStage reads latency + 1 samples back
        // right after each write.
        dryLine[ch].reset (std::max (latency, 0) + 12);
        lowLine[ch].reset (std::max (latency, 0) + 12);
        splitState[ch][0] = splitState[ch][1] = 0.0f;
        dcState[ch] = tiltState[ch] = lowpassState[ch] = 0.0f;
    }

    spareRight.assign (scratch, 0.0f);

    crusher.reset();
    gateEnvelope = 0.0f;
    gateGain = 1.0f;
    dryPower = wetPower = 0.0001f;
    autoGain = 1.0f;
    lamp = 0.0f;
    // The first processed block jumps its smoothers straight to the targets instead of gliding
    // from these defaults.
    snapDrive = snapOutput = true;

    const double fs = sampleRate;
    dcCoefficient = frequencyCoefficient (12.0, fs);
    tiltCoefficient = frequencyCoefficient (800.0, fs);
    envelopeCoefficient = timeCoefficient (0.005, fs);
    lampCoefficient = 0.2f * envelopeCoefficient;
    gateOpenCoefficient = timeCoefficient (0.001, fs);
    gateCloseCoefficient = timeCoefficient (0.08, fs);
    powerCoefficient = timeCoefficient (0.3, fs);
    autoCoefficient = 4.0f * powerCoefficient;
    smoothCoefficient = timeCoefficient (0.02, fs);
}

void Engine::process (float* left, float* right, int numSamples, const Settings& s) noexcept
{
    if (numSamples <= 0 || oversampler == nullptr)
        return;

    BlockConstants c;
    c.mode = s.mode;
    // A negative drive means unity gain, and drive is capped at 60 dB, a factor of 1000.
    c.driveTarget = s.drive < 0.0f ? 1.0f : decibelsToGain (std::min (s.drive, 60.0f));

    // tone 0 maps to -1, which boosts lows by 9 dB and cuts highs by 9 dB; 0.5 leaves both at
    // unity; 1 does the reverse.
    const auto tilt = 2.0f * std::clamp (s.tone, 0.0f, 1.0f) - 1.0f;
    c.lowGain = decibelsToGain (-9.0f * tilt);
    c.highGain = decibelsToGain (9.0f * tilt);

    c.bias = std::clamp (s.bias, -0.5f, 0.5f);
    c.splitOn = s.lowkeep >= 20.0f;
    // Low keep is capped at 300 Hz; below 20 Hz the split is off and the 20 Hz coefficient goes
    // unused.
    c.splitCoefficient = frequencyCoefficient (c.splitOn ? std::min (s.lowkeep, 300.0f) : 20.0f, sampleRate);
    // The final low-pass sits at 20 kHz for Crush and 11 kHz otherwise, held under 0.45 of the
    // rate: at 44100 Hz, Crush gets 19845 Hz.
    c.lowpassCoefficient = frequencyCoefficient (std::min (s.mode == crush ? 20000.0f : 11000.0f, 0.45f * sampleRate),
                                                 sampleRate);
    // gate 0.5 gives -55 dB, a gain near 0.0018. At 0.01 or below the threshold is 0, which any
    // envelope meets, so the gate stays open.
    c.gateThreshold = s.gate > 0.01f ? decibelsToGain (std::min (s.gate, 1.0f) * 50.0f - 80.0f) : 0.0f;
    // At 48000 Hz the oversampled rate is 192000, so a 12000 Hz crush rate holds each value for 16
    // samples; the length is never below 1.
    c.holdLength = std::max (1.0f, oversampledRate / std::clamp (s.crushRate, 1000.0f, 48000.0f));
    c.steps = std::exp2 (std::clamp (s.bits, 2.0f, 16.0f) - 1.0f);

    c.levelTarget = decibelsToGain (std::clamp (s.level, -36.0f, 12.0f));
    c.mixTarget = std::clamp (s.mix, 0.0f, 1.0f);
    c.engagedTarget = s.engaged ? 1.0f : 0.0f;
    c.autoTarget = s.autoLevel ? 1.0f : 0.0f;

    for (int start = 0; start < numSamples; start += maxBlock)
    {
        const auto n = std::min (maxBlock, numSamples - start);
        processChunk (left + start, right != nullptr ? right + start : nullptr, n, c);
    }
}

void Engine::processChunk (float* left, float* right, int n, const BlockConstants& c) noexcept
{
    const auto numChannels = right != nullptr ? 2 : 1;

    // The oversampler always runs two channels; a mono stream lends it a
    // silent right side that is never heard.
    if (right == nullptr)
        std::fill_n (spareRight.data(), n, 0.0f);

    float* channels[2] = { left, right != nullptr ? right : spareRight.data() };

    inputStage (channels, numChannels, n, c);

    juce::dsp::AudioBlock<float> block (channels, 2, (size_t) n);
    // The upsampled block holds four times n samples per channel; processSamplesDown writes the
    // result back into the caller's buffers.
    auto oversampled = oversampler->processSamplesUp (block);
    shapeStage (oversampled, numChannels, c);
    oversampler->processSamplesDown (block);

    if (numChannels == 2)
        outputStage<2> (channels, n, c);
    else
        outputStage<1> (channels, n, c);
}

void Engine::inputStage (float* const* channels, int numChannels, int n, const BlockConstants& c) noexcept
{
    if (snapDrive)
    {
        driveGain = c.driveTarget;
        snapDrive = false;
    }

    const auto target = c.driveTarget;
    const auto ks = smoothCoefficient;
    auto gain = driveGain;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = channels[ch];
        auto* dry = dryBuffer[ch].data();
        auto* low = lowBuffer[ch].data();
        // Each channel replays the same ramp from the stored gain; with one target and one
        // coefficient both channels end at the same value, which is kept.
        gain = driveGain; // both channels start from the same gain

        if (c.splitOn)
        {
            const auto k = c.splitCoefficient;
            auto s1 = splitState[ch][0];
            auto s2 = splitState[ch][1];

            for (int i = 0; i < n; ++i)
            {
                const auto in = x[i];
                dry[i] = in;
                // Two cascaded one-pole low-passes at Low keep; the lows go to the low buffer
                // undriven, and only the remainder is driven.
                s1 += (in - s1) * k;
                s2 += (s1 - s2) * k;
                low[i] = s2;
                gain += (target - gain) * ks;
                x[i] = (in - s2) * gain;
            }

            splitState[ch][0] = s1;
            splitState[ch][1] = s2;
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                const auto in = x[i];
                dry[i] = in;
                low[i] = 0.0f;
                gain += (target - gain) * ks;
                x[i] = in * gain;
            }
        }
    }

    driveGain = gain;
}

void Engine::shapeStage (juce::dsp::AudioBlock<float>& oversampled, int numChannels, const BlockConstants& c) noexcept
{
    const auto n = (int) oversampled.getNumSamples();

    // Crush hands both channels to the crusher at once. The other modes shape each heard channel
    // separately, skipping a mono stream's silent right side.
    if (c.mode == crush)
    {
        float* channels[2] = { oversampled.getChannelPointer (0), oversampled.getChannelPointer (1) };
        crusher.process (channels, numChannels, n, c.bias, c.holdLength, c.steps);
        return;
    }

    for (int ch = 0; ch < numChannels; ++ch)
        shapeBlock (c.mode, oversampled.getChannelPointer ((size_t) ch), n, c.bias);
}

template <int numChannels>
void Engine::outputStage (float* const* channels, int n, const BlockConstants& c) noexcept
{
    if (snapOutput)
    {
        levelGain = c.levelTarget;
        mixAmount = c.mixTarget;
        engaged = c.engagedTarget;
        autoAmount = c.autoTarget;
        snapOutput = false;
    }

    const auto readDelay = latency + 1; // the sample written `latency` samples ago
    constexpr auto channelShare = 1.0f / (float) numChannels;
    const auto ks = smoothCoefficient;

    for (int i = 0; i < n; ++i)
    {
        levelGain += (c.levelTarget - levelGain) * ks;
        mixAmount += (c.mixTarget - mixAmount) * ks;
        engaged += (c.engagedTarget - engaged) * ks;
        autoAmount += (c.autoTarget - autoAmount) * ks;

        float wet[2] {}, dry[2] {};
        float peak = 0.0f, drySquares = 0.0f, wetSquares = 0.0f;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto y = channels[ch][i];

            dcState[ch] += (y - dcState[ch]) * dcCoefficient;
            y -= dcState[ch];

            tiltState[ch] += (y - tiltState[ch]) * tiltCoefficient;
            y = tiltState[ch] * c.lowGain + (y - tiltState[ch]) * c.highGain;

            lowpassState[ch] += (y - lowpassState[ch]) * c.lowpassCoefficient;

            lowLine[ch].write (lowBuffer[ch][(size_t) i]);
            dryLine[ch].write (dryBuffer[ch][(size_t) i]);
            // The wet signal is the low-passed distortion plus the lows, delayed to line up with
            // it; the dry signal takes the same delay.
            wet[ch] = lowpassState[ch] + lowLine[ch].readWhole (readDelay);
            dry[ch] = dryLine[ch].readWhole (readDelay);

            peak = std::max (peak, std::abs (dry[ch]));
            drySquares += dry[ch] * dry[ch];
            wetSquares += wet[ch] * wet[ch];
        }

        // Gate on the dry input's envelope: opens in 1 ms, closes in 80 ms.
        gateEnvelope += (peak - gateEnvelope) * envelopeCoefficient;
        // A zero threshold keeps the target at 1, so a disabled gate never closes.
        const auto gateTarget = c.gateThreshold <= gateEnvelope ? 1.0f : 0.0f;
        gateGain += (gateTarget - gateGain) * (gateTarget > gateGain ? gateOpenCoefficient : gateCloseCoefficient);

        // Auto level: the ratio of the averaged loudness of dry and wet,
        // frozen while the input is all but silent.
        dryPower += (drySquares * channelShare - dryPower) * powerCoefficient;
        wetPower += (wetSquares * channelShare - wetPower) * powerCoefficient;

        // Below 1e-7, about -70 dB RMS, autoGain keeps its last value.
        if (dryPower > 1.0e-7f)
        {
            // For example, a dry power of 0.01 and a wet power of 0.25 give sqrt(0.04) = 0.2,
            // pulling loud distortion down to the input's loudness; the clamp keeps the ratio
            // within 0.05..2.
            const auto ratio = std::clamp (std::sqrt ((dryPower + 1.0e-9f) / (wetPower + 1.0e-9f)), 0.05f, 2.0f);
            autoGain += (ratio - autoGain) * autoCoefficient;
        }

        // autoAmount fades between no correction and full autoGain: at 0.5 with an autoGain of 0.2
        // the factor is 0.6.
        const auto wetGain = gateGain * (1.0f + (autoGain - 1.0f) * autoAmount) * levelGain;
        const auto mix = pedal::mixLaw (mixAmount, engaged);
        // Multiplying by engaged as well fades the wet signal fully out as the pedal is bypassed.
        const auto wetShare = wetGain * mix.wet * engaged;

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] = dry[ch] * mix.dry + wet[ch] * wetShare;

        const auto v = std::min (1.5f * std::abs (wet[0]), 1.0f) * gateGain;
        lamp += (v - lamp) * lampCoefficient;
    }
}

} // namespace vellmark::drive
