// The sweep filter's real-time factor for its two filter types, with the sine
// LFO over its whole depth and the envelope fully up, beside JUCE's own
// ladder filter on the same input.

#include "bench/RealTimeFactor.h"
#include "sweep/SweepEngine.h"
#include "sweep/SweepProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <memory>

namespace
{
const std::vector<double> kRates { 48000.0, 192000.0 };
const std::vector<int> kBlocks { 512 };

vellmark::sweep::Controls sweeping (float mode)
{
    vellmark::sweep::Controls c;
    c.mode = mode;
    c.cutoff = 800.0f;
    c.resonance = 0.6f;
    c.envelope = 1.0f;
    c.sens = 0.5f;
    c.rate = 2.0f;
    c.depth = 1.0f;
    c.shape = 0.0f; // sine
    c.drive = 0.4f;
    return c;
}

vellbench::EngineFactory sweepEngine (float mode)
{
    return [mode] (double rate, int)
    {
        auto engine = std::make_shared<vellmark::sweep::SweepEngine>();
        engine->prepare (rate);
        const auto controls = sweeping (mode);

        return vellbench::BlockFn ([engine, controls] (float* left, float* right, int n)
        {
            juce::ScopedNoDenormals noDenormals;
            engine->process (left, right, n, controls, {});
        });
    };
}

// JUCE's 24 dB ladder, its cutoff swept by a 2 Hz sine over the same
// six octaves once per block (it smooths the cutoff per sample itself).
vellbench::BlockFn juceLadder (double rate, int block)
{
    auto filter = std::make_shared<juce::dsp::LadderFilter<float>>();
    filter->prepare ({ rate, (juce::uint32) block, 2 });
    filter->setMode (juce::dsp::LadderFilterMode::LPF24);
    filter->setResonance (0.6f);
    filter->setDrive (1.5f);
    auto phase = std::make_shared<double> (0.0);

    return [filter, phase, rate] (float* left, float* right, int n)
    {
        juce::ScopedNoDenormals noDenormals;
        *phase = std::fmod (*phase + 2.0 * n / rate, 1.0);
        filter->setCutoffFrequencyHz (800.0f * std::exp2 (3.0f * (float) std::sin (juce::MathConstants<double>::twoPi * *phase)));

        float* channels[] = { left, right };
        juce::dsp::AudioBlock<float> audio (channels, 2, (size_t) n);
        filter->process (juce::dsp::ProcessContextReplacing<float> (audio));
    };
}

// The whole pedal through its block driver, on the "Acid Squelch" preset with
// the LFO added.
vellbench::BlockFn sweepPedal (double rate, int block)
{
    auto pedal = std::make_shared<SweepProcessor>();
    pedal->setCurrentProgram (1);
    for (auto [id, value] : { std::pair { "depth", 1.0f }, { "envelope", 1.0f }, { "rate", 2.0f } })
    {
        auto* parameter = pedal->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    pedal->prepareToPlay (rate, block);
    auto midi = std::make_shared<juce::MidiBuffer>();

    return [pedal, midi] (float* left, float* right, int n)
    {
        float* channels[] = { left, right };
        juce::AudioBuffer<float> view (channels, 2, n);
        pedal->processBlock (view, *midi);
    };
}

const bool registered = []
{
    vellbench::registerRealTimeFactor ("SweepLadder", sweepEngine (0.0f), kRates, kBlocks);
    vellbench::registerRealTimeFactor ("SweepStateVariable", sweepEngine (1.0f), kRates, kBlocks);
    vellbench::registerRealTimeFactor ("JuceLadder", juceLadder, kRates, kBlocks);
    vellbench::registerRealTimeFactor ("SweepPedal", sweepPedal, kRates, kBlocks);
    return true;
}();
} // namespace

BENCHMARK_MAIN();
