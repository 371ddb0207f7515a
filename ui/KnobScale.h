#pragma once

// How a rotary knob labels its travel. Processor code names it in its knob
// tables, so it lives apart from the knob component; vellui::Knob exposes it
// as vellui::Knob::Scale.

namespace vellui
{

enum class KnobScale : int
{
    zeroToTen    = 0, // "0" "2" … "10", 11 ticks over 270°
    bipolar      = 1, // minus, zero and plus the maximum, 11 ticks over 270°
    stepped      = 2, // one label per step, steps 60° apart, at most 270°
    steppedIcons = 3, // as stepped, a pictogram for a step without a label
    minMax       = 4  // minimum and maximum as integers, 11 ticks over 270°
};

} // namespace vellui
