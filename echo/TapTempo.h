#pragma once

// Tap tempo of the TAP button. The clock stays outside: the caller passes the
// instant of each tap, so the rule is a plain function of the tap times.

#include <juce_core/juce_core.h>

#include <optional>

namespace vellmark::echo
{

// Taps further apart than this start a new sequence.
constexpr double tapResetMs = 2600.0;

// Only this many of the latest taps count.
constexpr int tapsKept = 5;

// Records a tap at `nowMs` in `taps` (the earlier taps, oldest first): a tap
// more than tapResetMs after the last one starts the list afresh, and only
// the tapsKept latest remain. With two taps or more, returns the mean
// interval limited to 5 … 2500 ms: the delay time the taps ask for.
std::optional<float> tapTempo (juce::Array<double>& taps, double nowMs);

} // namespace vellmark::echo
