// The drive engine against its floor, the bare 4x oversampler (up and down
// only, the same filters). Each timed block goes through both, one after the
// other, and each part's CPU time is kept apart, so that load from other
// processes on a shared machine falls on both alike. The harness's own xRT
// column is for the pair together; the table printed at the end gives each
// part's real-time factor and the engine's cost as a multiple of the
// oversampler's.

#include "bench/RealTimeFactor.h"
#include "drive/DriveEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using vellmark::drive::Engine;

const char* const kModeNames[] = { "Tape", "Overdrive", "Fuzz", "Crush" };
const std::vector<double> kRates { 48000.0, 192000.0 };
const std::vector<int> kBlocks { 512 };
constexpr double kGoal = 1.3;

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

// What one paired run measured; reset when the harness starts a run.
struct PairTimes
{
    double oversamplerSeconds = 0.0;
    double engineSeconds = 0.0;
    double audioSeconds = 0.0;
};

std::map<std::string, std::shared_ptr<PairTimes>> pairTimes; // by benchmark name

std::string caseName (const char* mode, double rate, int block)
{
    return std::string ("Pair/") + mode + "/" + std::to_string ((int) rate) + "/" + std::to_string (block);
}

void registerCases()
{
    for (int mode = 0; mode < 4; ++mode)
    {
        vellbench::registerRealTimeFactor (std::string ("Pair/") + kModeNames[mode], [mode] (double rate, int block)
        {
            std::shared_ptr<juce::dsp::Oversampling<float>> oversampler = Engine::makeOversampler();
            oversampler->initProcessing ((size_t) block);

            auto engine = std::make_shared<Engine>();
            engine->prepare (rate, block);

            // Every stage at work: low split, bias, gate, auto level, a blend.
            vellmark::drive::Settings settings;
            settings.mode = mode;
            settings.drive = 30.0f;
            settings.bias = 0.1f;
            settings.lowkeep = 120.0f;
            settings.gate = 0.5f;
            settings.mix = 0.5f;

            auto times = std::make_shared<PairTimes>();
            pairTimes[caseName (kModeNames[mode], rate, block)] = times;

            auto copy = std::make_shared<juce::AudioBuffer<float>> (2, block);

            return [oversampler, engine, settings, times, copy, rate] (float* left, float* right, int n)
            {
                copy->copyFrom (0, 0, left, n);
                copy->copyFrom (1, 0, right, n);
                juce::dsp::AudioBlock<float> block (*copy);
                auto part = block.getSubBlock (0, (size_t) n);

                const auto start = threadSeconds();
                oversampler->processSamplesUp (part);
                oversampler->processSamplesDown (part);
                const auto middle = threadSeconds();
                engine->process (left, right, n, settings);
                const auto end = threadSeconds();

                times->oversamplerSeconds += middle - start;
                times->engineSeconds += end - middle;
                times->audioSeconds += (double) n / rate;
            };
        }, kRates, kBlocks);
    }
}

void printRatios()
{
    bool header = false;

    for (auto rate : kRates)
    {
        for (auto block : kBlocks)
        {
            for (auto* mode : kModeNames)
            {
                const auto found = pairTimes.find (caseName (mode, rate, block));

                if (found == pairTimes.end())
                    continue;

                const auto& t = *found->second;

                if (t.oversamplerSeconds <= 0.0 || t.engineSeconds <= 0.0)
                    continue;

                if (! header)
                {
                    std::printf ("\n%-10s %7s %6s %16s %16s %11s\n",
                                 "mode", "rate", "block", "engine xRT", "oversampler xRT", "cost ratio");
                    header = true;
                }

                const auto ratio = t.engineSeconds / t.oversamplerSeconds;
                std::printf ("%-10s %7d %6d %16.1f %16.1f %10.2fx%s\n",
                             mode, (int) rate, block,
                             t.audioSeconds / t.engineSeconds,
                             t.audioSeconds / t.oversamplerSeconds,
                             ratio,
                             ratio <= kGoal ? "" : "  (above the 1.3x goal)");
            }
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    registerCases();
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    benchmark::Shutdown();
    return 0;
}
