// The melody sequencer's block: a playing host at 300 bpm, small blocks and
// held input notes transposing the melody, with swing and mutation on. And
// what an open window costs: the display's repaint every 33 ms (the panel
// behind it is painted again under its clip) and the timer's check.

#include "pulse/PulseEditor.h"
#include "pulse/PulseProcessor.h"
#include "tests/support/FakePlayHead.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// Unknown ids are skipped rather than dereferenced; the value is mapped to 0..1 by the parameter's
// range.
void setParameter (PulseProcessor& p, const char* id, float plain)
{
    if (auto* parameter = p.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Times one processor fed by a fake playing host. `follow` is the "follow" parameter's plain
// value: 1 for the Transpose cases, 2 for HoldToPlay.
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
    // Room for 4096 bytes of events is reserved before timing, for the input notes and whatever
    // the processor writes back.
    midi.ensureSize (4096);

    // The host position advances by this much per block. For example, 512 samples at 48 kHz and
    // 300 bpm give 512 × 300 / 60 / 48000 ≈ 0.053 quarter notes.
    const double ppqPerBlock = blockSize * bpm / 60.0 / sampleRate;
    double ppq = 0.0;
    long long block = 0;
    const int held[] = { 48, 55, 52 };

    // The first notes are held from the start.
    midi.addEvent (juce::MidiMessage::noteOn (1, held[0], (juce::uint8) 100), 0);
    // These two note-ons reach only the first block, since the buffer is cleared after every
    // block, and they are never released.
    midi.addEvent (juce::MidiMessage::noteOn (1, held[1], (juce::uint8) 100), 0);

    for (auto _ : state)
    {
        // Every few hundred blocks the player changes the top held note.
        if (block % 300 == 150)
            midi.addEvent (juce::MidiMessage::noteOn (1, held[2], (juce::uint8) 90), 0);
        else if (block % 300 == 299)
            midi.addEvent (juce::MidiMessage::noteOff (1, held[2]), 0);

        // The position is set before each block, so the processor sees time moving on by exactly
        // one block each call.
        head.position = vellmark::test::FakePlayHead::playing (bpm, ppq);
        processor->processBlock (buffer, midi);
        // After processBlock the buffer holds the processor's output events. Their count is kept
        // from being optimised away, then the buffer is emptied for the next block's input.
        auto sent = midi.getNumEvents();
        benchmark::DoNotOptimize (sent);
        midi.clear();

        ppq += ppqPerBlock;
        ++block;
    }

    state.counters["xRT"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// Returns the first direct child that is a Panel. Aborts when there is none, so no case runs on a
// missing panel.
PulseEditor::Panel& panelOf (PulseEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* panel = dynamic_cast<PulseEditor::Panel*> (child))
            return *panel;

    std::abort();
}

// Searches the panel's children, not the editor's, and aborts in the same way.
PulseEditor::Display& displayOf (PulseEditor& editor)
{
    for (auto* child : panelOf (editor).getChildren())
        if (auto* display = dynamic_cast<PulseEditor::Display*> (child))
            return *display;

    std::abort();
}

// One repaint of the display as the window draws it: everything under its
// area, the panel included.
void displayRepaint (benchmark::State& state, bool playing)
{
    PulseProcessor processor;
    PulseEditor editor (processor);
    const auto area = displayOf (editor).getBoundsInParent();
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    int step = 0;

    for (auto _ : state)
    {
        // Playing cycles the shown step through 0 to 15, one step per paint; stopped shows step
        // -1.
        processor.uiPlaying = playing;
        processor.uiStep = playing ? (step++ % 16) : -1;

        juce::Graphics g (image);
        g.reduceClipRegion (area);
        editor.paintEntireComponent (g, true);
    }
}

void displayOnly (benchmark::State& state)
{
    PulseProcessor processor;
    PulseEditor editor (processor);
    auto& display = displayOf (editor);
    // The image is only the display's size; the display paints on its own, without the panel.
    juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
    }
}

void panelOnly (benchmark::State& state)
{
    PulseProcessor processor;
    PulseEditor editor (processor);
    auto& display = displayOf (editor);
    // Only the panel's own paint runs, clipped to the display's area, with none of its children.
    juce::Image image (juce::Image::ARGB, 1100, 548, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (display.getBoundsInParent());
        panelOf (editor).paint (g);
    }
}

void timerCheck (benchmark::State& state)
{
    PulseProcessor processor;
    PulseEditor editor (processor);
    auto& display = displayOf (editor);
    juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
    juce::Graphics g (image);
    // One paint before timing, so the timed checks run on a display already drawn, with nothing
    // changed since.
    display.paintEntireComponent (g, true);

    for (auto _ : state)
    {
        auto changed = display.hasChanged();
        benchmark::DoNotOptimize (changed);
    }
}

const bool registered = []
{
    benchmark::RegisterBenchmark ("PulseDisplay/Repaint/Stopped", displayRepaint, false)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("PulseDisplay/Repaint/Playing", displayRepaint, true)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("PulseDisplay/DisplayAlone", displayOnly)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("PulseDisplay/PanelUnderTheDisplay", panelOnly)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("PulseDisplay/TimerCheck", timerCheck)->Unit (benchmark::kMicrosecond);

    struct Mode
    {
        const char* name;
        int follow;
    };

    // Two modes, three rates and two block sizes give twelve cases, each named
    // PulseBlock/<mode>/<rate>/<block>.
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
    // The JUCE GUI stays set up for the whole run, because the display cases build editors and
    // components.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
