#pragma once

// Small panel ornaments shared by every unit: screws and section titles.

#include <juce_graphics/juce_graphics.h>

namespace vellui
{

// One slotted panel screw with its drop shadow. `slotAngle` is in radians
// from the +x axis towards +y (clockwise on screen). The pedal panels use
// scale 1 and a light head, the wooden panels scale 0.84 and a dark head.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float slotAngle, float scale, bool dark);

// `text` centred in `area`, with a thin rule on either side that stops 7 px
// short of the text.
void sectionTitle (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text);

} // namespace vellui
