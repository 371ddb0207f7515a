// The melody sequencer's block: a playing host at 300 bpm, small blocks and
// held input notes transposing the melody, with swing and mutation on.

#include "pulse/PulseProcessor.h"
#include "tests/support/FakePlayHead.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
void setParameter (PulseProcessor& p, const char* id, float plain)
{
    if (auto* parameter = p.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

void pulseBlock (benchmark::State& state, double sampleRate, int blockSize, int follow)
{
    constexpr double bpm = 300.0;

    auto processor = std::make_unique<PulseProcessor>();
    vellmark::test::FakePlayHead head;
    processor->setPlayHead (&head);
    processor->prepareToPlay (sampleRate, blockSize);

    setParameter (*processor, "follow", (float) follow);
    setParameter (*processor, "rate", 3.0f); // 1/32
    setParameter (*processor, "swing", 0.4f);
    setParameter (*processor, "mutate", 0.5f);
    setParameter (*processor, "ties", 0.4f);
    setParameter (*processor, "slide", 0.3f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    const double ppqPerBlock = blockSize * bpm / 60.0 / sampleRate;
    double ppq = 0.0;
    long long block = 0;
    const int held[] = { 48, 55, 52 };

    // The first notes are held from the start.
    midi.addEvent (juce::MidiMessage::noteOn (1, held[0], (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, held[1], (juce::uint8) 100), 0);

    for (auto _ : state)
    {
        // Every few hundred blocks the player changes the top held note.
        if (block % 300 == 150)
            midi.addEvent (juce::MidiMessage::noteOn (1, held[2], (juce::uint8) 90), 0);
        else if (block % 300 == 299)
            midi.addEvent (juce::MidiMessage::noteOff (1, held[2]), 0);

        head.position = vellmark::test::FakePlayHead::playing (bpm, ppq);
        processor->processBlock (buffer, midi);
        auto sent = midi.getNumEvents();
        benchmark::DoNotOptimize (sent);
        midi.clear();

        ppq += ppqPerBlock;
        ++block;
    }

    state.counters["xRT"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

const bool registered = []
{
    struct Mode
    {
        const char* name;
        int follow;
    };

    for (auto mode : { Mode { "Transpose", 1 }, Mode { "HoldToPlay", 2 } })
        for (double rate : { 44100.0, 48000.0, 192000.0 })
            for (int block : { 32, 512 })
            {
                auto name = std::string ("PulseBlock/") + mode.name + "/" + std::to_string ((int) rate) + "/"
                          + std::to_string (block);
                benchmark::RegisterBenchmark (name.c_str(), pulseBlock, rate, block, mode.follow);
            }

    return true;
}();
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
