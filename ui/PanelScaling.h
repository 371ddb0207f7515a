#pragma once

// Every editor lays out one panel at a fixed design size and scales it as a
// whole to its window.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vellui
{

// Makes `editor` resizable by the host and by its corner, between half and
// twice the design size at the design's aspect ratio, and gives it the design
// size.
void makeResizable (juce::AudioProcessorEditor& editor, int designWidth, int designHeight);

// Lays `panel` out at the design size and scales it to fit `window`. A window
// of no size keeps the last scale: a zero scale has no inverse for mapping
// the mouse.
void fitPanel (juce::Component& panel, const juce::Component& window, int designWidth, int designHeight);

} // namespace vellui
