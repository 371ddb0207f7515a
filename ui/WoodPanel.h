#pragma once

// The panel body of the sequencer and the drum machine: a dark face with the
// grain texture between two wooden cheeks. The same size always gives the
// same pixels.

#include <juce_graphics/juce_graphics.h>

namespace vellui
{

// Draws the body over (0, 0, width, height). Leaves no saved state behind.
void drawWoodPanel (juce::Graphics& g, int width, int height);

} // namespace vellui
