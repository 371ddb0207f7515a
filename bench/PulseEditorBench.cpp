// What the sequencer's window costs to paint whole, at the design size and at
// the sizes a resize gives.

#include "bench/EditorPaint.h"
#include "pulse/PulseEditor.h"
#include "pulse/PulseProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
struct Window
{
    juce::ScopedJuceInitialiser_GUI juce; // message manager and GUI, no display needed
    PulseProcessor pulse;
    PulseEditor editor { pulse };
};

void WholeWindow (benchmark::State& state)
{
    Window w;
    vellbench::paintWholeWindow (state, w.editor, PulseEditor::designWidth, PulseEditor::designHeight);
}

void WholeWindowResizing (benchmark::State& state)
{
    Window w;
    vellbench::paintWhileResizing (state, w.editor, PulseEditor::designWidth, PulseEditor::designHeight);
}
} // namespace

BENCHMARK (WholeWindow)->Apply (vellbench::windowScales);
BENCHMARK (WholeWindowResizing)->Arg (200)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
