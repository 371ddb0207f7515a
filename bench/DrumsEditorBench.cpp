// What the drum machine's open window costs: the 33 ms timer when nothing
// changes, and painting the areas it repaints (a lamp, a cell, the playing
// column) against painting the whole window, at the design size and at the
// sizes a resize gives.

#include "bench/EditorPaint.h"
#include "drums/DrumEditor.h"

#include <benchmark/benchmark.h>

namespace
{
struct Window
{
    Window() { drums.playingStep.store (4); }

    // Gives the window `percent` of its design size.
    void resize (int percent)
    {
        editor.setSize (DrumEditor::designWidth * percent / 100, DrumEditor::designHeight * percent / 100);
        image = juce::Image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    }

    // Paints `area` of the grid, as a repaint of just that area would.
    void paint (juce::Rectangle<int> areaInGrid)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (editor.getLocalArea (&editor.grid, areaInGrid));
        editor.paintEntireComponent (g, true);
    }

    juce::ScopedJuceInitialiser_GUI juce; // message manager and GUI, no display needed
    DrumProcessor drums;
    DrumEditor editor { drums };
    juce::Image image { juce::Image::ARGB, DrumEditor::designWidth, DrumEditor::designHeight, true };
};

void TimerIdle (benchmark::State& state)
{
    auto& w = vellbench::shared<Window>();
    w.editor.timerCallback();

    for (auto _ : state)
        w.editor.timerCallback();
}

// A repaint of `areaInGrid` in a window of state.range (0) percent.
void paintArea (benchmark::State& state, juce::Rectangle<int> areaInGrid)
{
    auto& w = vellbench::shared<Window>();
    w.resize ((int) state.range (0));

    for (auto _ : state)
        w.paint (areaInGrid);
}

void PaintLamp (benchmark::State& state) { paintArea (state, { 8, 134, 12, 12 }); }
void PaintCell (benchmark::State& state) { paintArea (state, { 565, 81, 60, 38 }); }
void PaintColumn (benchmark::State& state) { paintArea (state, { 452, 4, 54, 335 }); }

const bool registered = (vellbench::registerWindowPaints<Window>(), vellbench::registerHighDensityResizing<Window>(), true);
} // namespace

BENCHMARK (TimerIdle);
BENCHMARK (PaintLamp)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (PaintCell)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (PaintColumn)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
