/*
 * Times an engine's block function for each pairing of sample rate and block size. Each run makes
 * its noise and a fresh engine outside the timed loop. The timed loop copies the next block of
 * noise into the buffers and then processes it in place, so both steps are measured.
 */
#include "bench/RealTimeFactor.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace vellbench
{

void registerRealTimeFactor (const std::string& name,
                             EngineFactory factory,
                             std::vector<double> sampleRates,
                             std::vector<int> blockSizes)
{
    for (auto rate : sampleRates)
    {
        for (auto block : blockSizes)
        {
            auto label = name + "/" + std::to_string ((int) rate) + "/" + std::to_string (block);

            benchmark::RegisterBenchmark (label.c_str(), [factory, rate, block] (benchmark::State& state)
            {
                // One second of noise, read a block at a time.
                const auto length = std::max (block, (int) rate);
                // The noise is at least one second long, longer only if one block is; the fixed
                // seed gives every run the same input.
                std::vector<float> noiseL ((size_t) length), noiseR ((size_t) length);
                juce::Random random (42);

                for (int i = 0; i < length; ++i)
                {
                    noiseL[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * 0.5f;
                    noiseR[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * 0.5f;
                }

                std::vector<float> left ((size_t) block), right ((size_t) block);
                auto process = factory (rate, block);
                int readPos = 0;

                for (auto _ : state)
                {
                    // Wraps before a block would overrun: at 48000 Hz with 512-sample blocks, 93
                    // blocks fit and the last 384 samples are never read.
                    if (readPos + block > length)
                        readPos = 0;

                    std::memcpy (left.data(), noiseL.data() + readPos, sizeof (float) * (size_t) block);
                    std::memcpy (right.data(), noiseR.data() + readPos, sizeof (float) * (size_t) block);
                    readPos += block;

                    process (left.data(), right.data(), block);
                    benchmark::DoNotOptimize (left.data());
                    benchmark::DoNotOptimize (right.data());
                    benchmark::ClobberMemory();
                }

                // Each iteration counts block / rate seconds of audio, and the total is divided by
                // the elapsed time: 512 samples at 48000 Hz taking 1 ms per block reads about
                // 10.7.
                state.counters["xRT"] = benchmark::Counter ((double) block / rate,
                                                            benchmark::Counter::kIsIterationInvariantRate);
            });
        }
    }
}

} // namespace vellbench
