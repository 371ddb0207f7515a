// What the pedal panel costs: a whole paint at the design size and at the
// sizes a resize gives, and what a moving lamp costs each timer tick, the
// repaint of the lamp's own area (the panel body under it included).

#include "bench/EditorPaint.h"
#include "drive/DriveProcessor.h"
#include "pedal/Editor.h"

#include <benchmark/benchmark.h>

namespace
{

struct Open
{
    juce::ScopedJuceInitialiser_GUI gui;
    DriveProcessor drive;
    pedal::Editor editor { drive };
    juce::Image image { juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true };
};

Open& open()
{
    return vellbench::shared<Open>();
}

void paint (benchmark::State& state, juce::Rectangle<int> area)
{
    auto& o = open();
    for (auto _ : state)
    {
        juce::Graphics g (o.image);
        g.reduceClipRegion (area);
        o.editor.paintEntireComponent (g, true);
    }
}

const bool registered = (vellbench::registerWindowPaints<Open>(), vellbench::registerHighDensityResizing<Open>(), true);

void MeterLamp (benchmark::State& state)
{
    auto& o = open();
    paint (state, o.editor.getLocalArea (&o.editor.meterLight, o.editor.meterLight.getLocalBounds()));
}

void StatusLamp (benchmark::State& state)
{
    auto& o = open();
    paint (state, o.editor.getLocalArea (&o.editor.statusLight, o.editor.statusLight.getLocalBounds()));
}

void TimerTick (benchmark::State& state)
{
    auto& o = open();
    float level = 0.0f;
    for (auto _ : state)
    {
        level = level > 0.9f ? 0.0f : level + 0.1f;
        o.drive.meter.store (level);
        o.editor.timerCallback();
    }
}

BENCHMARK (MeterLamp)->Unit (benchmark::kMicrosecond);
BENCHMARK (StatusLamp)->Unit (benchmark::kMicrosecond);
BENCHMARK (TimerTick)->Unit (benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
