#pragma once

// Paints of a whole editor window at the sizes a user gets by resizing it.
// The size is set with the editor's own setSize, so its panel is scaled as
// in a real window.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vellbench
{

// Times painting all of `editor` at state.range (0) percent of its design
// size. The editor is given its design size back afterwards.
void paintWholeWindow (benchmark::State& state, juce::Component& editor, int designWidth, int designHeight);

// The same, but before each paint the window changes size, between
// state.range (0) percent and one percent less, as while its corner is
// dragged: what an editor keeps for one size is stretched to the next, as the
// steps come quicker than the drag's settling time. Painted at
// `displayScale` device pixels per window pixel, as on a high-density
// display. The counter "draws" is the fresh drawings of the editor's kept
// drawings per timed step: 0 while the steps stretch the copies in hand.
void paintWhileResizing (benchmark::State& state, juce::Component& editor, int designWidth, int designHeight,
                         float displayScale = 1.0f);

// Sizes, in percent of the design size, that the whole window is painted at:
// the design size, an odd scale, one and a half and twice the design size.
void windowScales (benchmark::internal::Benchmark* b);

// Sizes the resizing paints run at.
void resizeScales (benchmark::internal::Benchmark* b);

// A processor with its editor open, without a display.
template <typename Processor, typename Editor>
struct OpenEditor
{
    juce::ScopedJuceInitialiser_GUI juce; // message manager and GUI
    Processor processor;
    Editor editor { processor };
};

// One `Window` for all the benchmarks of a program, opened at first use.
template <typename Window>
Window& shared()
{
    static Window w;
    return w;
}

// Registers "WholeWindow/<percent>" and "WholeWindowResizing/<percent>" on
// the shared `Window` (an OpenEditor, say), which holds the editor as its
// member `editor`; the editor names its design size as designWidth and
// designHeight.
template <typename Window>
void registerWindowPaints()
{
    benchmark::RegisterBenchmark ("WholeWindow", [] (benchmark::State& state)
    {
        auto& editor = shared<Window>().editor;
        paintWholeWindow (state, editor, editor.designWidth, editor.designHeight);
    })->Apply (windowScales);

    benchmark::RegisterBenchmark ("WholeWindowResizing", [] (benchmark::State& state)
    {
        auto& editor = shared<Window>().editor;
        paintWhileResizing (state, editor, editor.designWidth, editor.designHeight);
    })->Apply (resizeScales);
}

// Registers "WholeWindowResizingAtScale2/<percent>": the resize drag of
// "WholeWindowResizing" on a display of scale 2 (two device pixels per
// window pixel each way), for the editors that keep a drawing of their panel.
template <typename Window>
void registerHighDensityResizing()
{
    benchmark::RegisterBenchmark ("WholeWindowResizingAtScale2", [] (benchmark::State& state)
    {
        auto& editor = shared<Window>().editor;
        paintWhileResizing (state, editor, editor.designWidth, editor.designHeight, 2.0f);
    })->Apply (resizeScales);
}

} // namespace vellbench
