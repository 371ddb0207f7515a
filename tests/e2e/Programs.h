#pragma once

// The six programs as the end-to-end runner meets them.

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace vellmark::e2e
{

struct ProgramInfo
{
    const char* key;          // "drive"
    const char* product;      // the window title and JACK client name
    const char* stateType;    // root element of the saved state
    bool takesInput;
    juce::Point<int> design;  // the panel's design size

    // The part of the panel that changes by itself while the window is
    // left alone (in the design's pixels), or empty: the pedals' meter lamp
    // follows the audio, and Echo's lamp in its place flashes with the delay.
    juce::Rectangle<float> movesByItself;
};

// Null for an unknown key.
const ProgramInfo* findProgram (const std::string& key);

} // namespace vellmark::e2e
