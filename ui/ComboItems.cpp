/*
 * Turns an index into a combo item ID and shows it quietly.
 */
#include "ui/ComboItems.h"

namespace vellui
{

int itemIdFor (int index, int count) noexcept
{
    // Checking index < count first keeps index + 1 from overflowing.
    return index >= 0 && index < count ? index + 1 : 0;
}

void showItem (juce::ComboBox& box, int itemId)
{
    if (box.getSelectedId() != itemId)
        box.setSelectedId (itemId, juce::dontSendNotification);
}

} // namespace vellui
