// Real-time factors of the drum machine's whole block (MIDI, sequencer,
// voices, output stage) at 48 kHz stereo.

#include "drums/DrumProcessor.h"
#include "tests/support/FakePlayHead.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{
constexpr double rate = 48000.0;

struct Rig
{
    explicit Rig (int blockSize) : buffer (2, blockSize)
    {
        drums.setPlayHead (&playHead);
        drums.prepareToPlay (rate, blockSize);
    }

    void setParameter (const juce::String& id, float plainValue)
    {
        auto* p = drums.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    // A playing host at `bpm` whose position follows the blocks.
    void play (double bpm) { tempo = bpm; playing = true; }

    void block()
    {
        if (playing)
        {
            playHead.position = vellmark::test::FakePlayHead::playing (tempo, ppq);
            ppq += buffer.getNumSamples() * tempo / 60.0 / rate;
        }

        drums.processBlock (buffer, midi);
    }

    DrumProcessor drums;
    vellmark::test::FakePlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double tempo = 120.0, ppq = 0.0;
    bool playing = false;
};

void run (benchmark::State& state, Rig& rig, const std::function<void()>& beforeBlock = {})
{
    for (auto _ : state)
    {
        if (beforeBlock)
            beforeBlock();

        rig.block();
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.counters["xRT"] = benchmark::Counter ((double) rig.buffer.getNumSamples() / rate,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void Silence (benchmark::State& state)
{
    Rig rig (512);
    run (state, rig);
}

// "Melodic" (the first preset) with the default sounds, host playing at 120 bpm.
void TypicalPattern (benchmark::State& state)
{
    Rig rig (512);
    rig.play (120.0);
    run (state, rig);
}

// Both slots of every voice sounding at full decay, none fading: whenever a
// hit ends, every voice is struck twice again and the fades are lifted.
void SixteenSlots (benchmark::State& state)
{
    Rig rig (512);

    for (int v = 0; v < drums::numVoices; ++v)
        rig.setParameter (DrumProcessor::pid (v, "Decay"), 1.0f);

    rig.block(); // takes the new decays into the snapshot

    auto& engine = rig.drums.engine;

    run (state, rig, [&engine]
    {
        for (auto& h : engine.hits)
            if (! h.active)
            {
                for (int v = 0; v < drums::numVoices; ++v)
                {
                    engine.startHit (v, 1.0f);
                    engine.startHit (v, 1.0f);
                }

                for (auto& each : engine.hits)
                    each.fadeRate = 0.0f, each.fade = 1.0f;

                return;
            }
    });
}

// Every cell an accent at 300 bpm in 32-sample blocks.
void AllAccents300 (benchmark::State& state)
{
    Rig rig (32);

    for (auto& row : rig.drums.pattern)
        for (auto& cell : row)
            cell.store (2);

    rig.play (300.0);
    run (state, rig);
}
} // namespace

BENCHMARK (Silence);
BENCHMARK (TypicalPattern);
BENCHMARK (SixteenSlots);
BENCHMARK (AllAccents300);

BENCHMARK_MAIN();
