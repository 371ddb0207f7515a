// What the delay's window costs to paint whole, at the design size and at the
// sizes a resize gives.

#include "bench/EditorPaint.h"
#include "echo/EchoEditor.h"
#include "echo/EchoProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
struct Window
{
    juce::ScopedJuceInitialiser_GUI juce; // message manager and GUI, no display needed
    EchoProcessor echo;
    EchoEditor editor { echo };
};

void WholeWindow (benchmark::State& state)
{
    Window w;
    vellbench::paintWholeWindow (state, w.editor, EchoEditor::designWidth, EchoEditor::designHeight);
}

void WholeWindowResizing (benchmark::State& state)
{
    Window w;
    vellbench::paintWhileResizing (state, w.editor, EchoEditor::designWidth, EchoEditor::designHeight);
}
} // namespace

BENCHMARK (WholeWindow)->Apply (vellbench::windowScales);
BENCHMARK (WholeWindowResizing)->Arg (200)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
