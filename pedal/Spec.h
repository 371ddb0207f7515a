#pragma once

// The static description of a pedal: what its panel shows and which presets
// it offers. Plain aggregates of string literals, numbers and small
// containers; a pedal builds them once and nothing changes them afterwards.

#include "ui/KnobScale.h"

#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

namespace pedal
{

// One rotary knob.
struct KnobDef
{
    const char* id = nullptr;          // parameter the knob is bound to
    const char* label = nullptr;       // text under the knob
    vellui::KnobScale scale = vellui::KnobScale::zeroToTen;
    juce::StringArray choices;         // step labels of a stepped knob, else empty
    const char* tooltip = nullptr;     // or nullptr for none
};

// Dims the knob `knobId` while the choice parameter `paramId`, rounded to the
// nearest integer, is (dimWhenEqual) or is not (! dimWhenEqual) `value`.
struct Dim
{
    const char* knobId = nullptr;
    const char* paramId = nullptr;
    int value = 0;
    bool dimWhenEqual = false;
};

// A factory preset: plain (not normalised) values, applied in this order over
// the defaults.
struct Preset
{
    const char* name = nullptr;
    std::vector<std::pair<const char*, float>> values;
};

struct Spec
{
    const char* title = nullptr;       // upper case
    const char* subtitle = nullptr;
    std::array<KnobDef, 4> bigKnobs;   // top row, left to right
    std::vector<KnobDef> smallKnobs;   // lower row; its length sets the panel width
    const char* comboParamId = nullptr;   // choice parameter in a box, or nullptr
    const char* sectionLabel = nullptr;   // caption over the right-hand column
    std::vector<std::pair<const char*, const char*>> toggles; // bool parameter ID, button text
    std::vector<Dim> dims;
    const char* comboTooltip = nullptr;
};

} // namespace pedal
