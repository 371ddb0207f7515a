#pragma once

// The seven colours every panel is painted with.

#include <juce_graphics/juce_graphics.h>

namespace vellui::colours
{

inline const juce::Colour panel     { 0xff19181a }; // panel face (gradient end), specks
inline const juce::Colour panelHi   { 0xff252326 }; // panel face (gradient start)
inline const juce::Colour cream     { 0xffe9dcc0 }; // lettering, knob labels, button text
inline const juce::Colour creamDim  { 0x99e9dcc0 }; // subtitles, knob tick marks
inline const juce::Colour amber     { 0xffffa53a }; // lamps, buttons when on, highlights
inline const juce::Colour woodDark  { 0xff3a1e0e }; // wooden cheeks, dark end
inline const juce::Colour woodLight { 0xff8a4f26 }; // wooden cheeks, light end

} // namespace vellui::colours
