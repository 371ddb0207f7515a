#pragma once

// Paints of a whole editor window at the sizes a user gets by resizing it.
// The size is set with the editor's own setSize, so its panel is scaled as
// in a real window.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vellbench
{

// Sizes, in percent of the design size, that the whole-window paints run at:
// the design size, an odd scale, one and a half and twice the design size.
void windowScales (benchmark::internal::Benchmark* b);

// Times painting all of `editor` at state.range (0) percent of its design
// size. The editor is given its design size back afterwards.
void paintWholeWindow (benchmark::State& state, juce::Component& editor, int designWidth, int designHeight);

// The same, but before each paint the window changes size, between
// state.range (0) percent and one percent less, as while its corner is
// dragged: whatever the editor keeps for one size is made again every time.
void paintWhileResizing (benchmark::State& state, juce::Component& editor, int designWidth, int designHeight);

} // namespace vellbench
