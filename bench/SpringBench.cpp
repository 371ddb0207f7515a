// Real-time factor of the reverb engine, every type and freeze, beside JUCE's
// own juce::dsp::Reverb on the same input in the same run.

#include "bench/RealTimeFactor.h"
#include "spring/ReverbEngine.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace
{
using vellmark::reverb::Engine;
using vellmark::reverb::Params;

// Each engine runs at these two rates with 512-sample blocks only, so every name registered below
// yields two benchmarks.
const std::vector<double> rates { 48000.0, 192000.0 };
const std::vector<int> blocks { 512 };

// Every reverb benchmark shares these settings; only the type and freeze change between them.
Params paramsFor (int type, bool freeze)
{
    Params p;
    p.type = type;
    p.decay = 4.5f;
    p.predelay = 20.0f;
    p.tone = 0.6f;
    p.mod = 0.5f;
    p.lowcut = 120.0f;
    p.width = 1.2f;
    p.mix = 0.5f;
    p.freeze = freeze;
    return p;
}

vellbench::EngineFactory reverbOf (int type, bool freeze)
{
    return [type, freeze] (double rate, int block)
    {
        // Held by shared_ptr so that the returned block function owns the engine; std::function
        // needs a callable it can copy.
        auto engine = std::make_shared<Engine>();
        engine->prepare (rate, block);

        // A tail to hold: one second of noise before freeze comes on.
        if (freeze)
        {
            std::vector<float> l ((size_t) block), r ((size_t) block);
            juce::Random random (7);
            // Feeds ceil(rate / block) blocks with freeze off so that a tail exists to hold: at
            // 48000 Hz that is 94 blocks, or 48128 samples.
            for (int done = 0; done < (int) rate; done += block)
            {
                for (int i = 0; i < block; ++i)
                {
                    l[(size_t) i] = random.nextFloat() - 0.5f;
                    r[(size_t) i] = random.nextFloat() - 0.5f;
                }
                engine->process (l.data(), r.data(), block, paramsFor (type, false));
            }
        }

        const auto params = paramsFor (type, freeze);
        return [engine, params] (float* left, float* right, int n)
        {
            // Flushes denormals during each timed call so that a decaying tail does not slow the
            // arithmetic.
            juce::ScopedNoDenormals noDenormals;
            engine->process (left, right, n, params);
        };
    };
}

vellbench::BlockFn juceReverb (double rate, int block)
{
    auto reverb = std::make_shared<juce::dsp::Reverb>();
    reverb->prepare ({ rate, (juce::uint32) block, 2 });

    juce::dsp::Reverb::Parameters parameters;
    parameters.roomSize = 0.8f;
    parameters.wetLevel = 0.5f;
    parameters.dryLevel = 0.5f;
    reverb->setParameters (parameters);

    return [reverb] (float* left, float* right, int n)
    {
        juce::ScopedNoDenormals noDenormals;
        // Wraps the caller's two buffers as a two-channel block without copying, so JUCE's reverb
        // processes them in place.
        float* channels[] = { left, right };
        juce::dsp::AudioBlock<float> audio (channels, 2, (size_t) n);
        reverb->process (juce::dsp::ProcessContextReplacing<float> (audio));
    };
}

// Runs during static initialisation, before BENCHMARK_MAIN lists the benchmarks: four types with
// and without freeze plus JUCE's reverb make nine names at two rates.
const bool registered = []
{
    // The array order matches the type numbers passed to reverbOf and paramsFor.
    const char* names[] = { "Spring", "Plate", "Hall", "Shimmer" };

    for (int type = 0; type < 4; ++type)
    {
        vellbench::registerRealTimeFactor (std::string ("Reverb/") + names[type], reverbOf (type, false), rates, blocks);
        vellbench::registerRealTimeFactor (std::string ("Reverb/") + names[type] + "Freeze", reverbOf (type, true), rates, blocks);
    }

    vellbench::registerRealTimeFactor ("JuceReverb", juceReverb, rates, blocks);
    return true;
}();
} // namespace

BENCHMARK_MAIN();
