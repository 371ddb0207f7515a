/*
 * Fills and syncs the preset box from the processor's programs and wraps the arrows' program sums.
 */
#include "pedal/PresetControls.h"

#include "ui/ComboItems.h"

namespace pedal
{

void fillPresetBox (juce::ComboBox& box, juce::AudioProcessor& processor)
{
    const int count = processor.getNumPrograms();

    for (int i = 0; i < count; ++i)
    {
        const auto name = processor.getProgramName (i);
        if (name.isNotEmpty())
            box.addItem (name, i + 1);
    }

    box.setSelectedId (vellui::itemIdFor (processor.getCurrentProgram(), count), juce::dontSendNotification);
}

void showCurrentProgram (juce::ComboBox& box, juce::AudioProcessor& processor)
{
    vellui::showItem (box, vellui::itemIdFor (processor.getCurrentProgram(), processor.getNumPrograms()));
}

int wrapProgram (long long sum, int count) noexcept
{
    // With count 5 and current 3, the "<" arrow passes 3 + 4 = 7, giving 2; a count of 0 gives -1.
    return count > 0 ? (int) (sum % count) : -1;
}

} // namespace pedal
