#pragma once

// Choice boxes that show an index held elsewhere (a program, a pattern), as
// item index + 1. A state file can leave that index anywhere in the int
// range, so nothing here adds to it in int.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellui
{

// The item ID that shows entry `index` of `count`: index + 1, or 0 (nothing
// selected) for an index outside 0 … count − 1.
int itemIdFor (int index, int count) noexcept;

// Selects `itemId` in `box` without notification, only when the box shows
// something else.
void showItem (juce::ComboBox& box, int itemId);

} // namespace vellui
