// What the drum machine's open window costs: the 33 ms timer when nothing
// changes, and painting the areas it repaints (a lamp, the playing column)
// against painting the whole window.

#include "drums/DrumEditor.h"

#include <benchmark/benchmark.h>

namespace
{
struct Window
{
    Window() { drums.playingStep.store (4); }

    // Paints `area` of the grid (the whole window when empty), as a repaint
    // of just that area would.
    void paint (juce::Rectangle<int> areaInGrid)
    {
        juce::Graphics g (image);

        if (! areaInGrid.isEmpty())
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
    Window w;
    w.editor.timerCallback();

    for (auto _ : state)
        w.editor.timerCallback();
}

void PaintWhole (benchmark::State& state)
{
    Window w;

    for (auto _ : state)
        w.paint ({});
}

void PaintLamp (benchmark::State& state)
{
    Window w;

    for (auto _ : state)
        w.paint ({ 8, 134, 12, 12 });
}

void PaintColumn (benchmark::State& state)
{
    Window w;

    for (auto _ : state)
        w.paint ({ 452, 4, 54, 335 });
}
} // namespace

BENCHMARK (TimerIdle);
BENCHMARK (PaintWhole)->Unit (benchmark::kMillisecond);
BENCHMARK (PaintLamp)->Unit (benchmark::kMicrosecond);
BENCHMARK (PaintColumn)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
