#include "pedal/PresetControls.h"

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

    box.setSelectedId (presetItemId (processor.getCurrentProgram(), count), juce::dontSendNotification);
}

int presetItemId (int program, int count) noexcept
{
    return program >= 0 && program < count ? program + 1 : 0;
}

void showCurrentProgram (juce::ComboBox& box, juce::AudioProcessor& processor)
{
    const int id = presetItemId (processor.getCurrentProgram(), processor.getNumPrograms());

    if (box.getSelectedId() != id)
        box.setSelectedId (id, juce::dontSendNotification);
}

int wrapProgram (long long sum, int count) noexcept
{
    return count > 0 ? (int) (sum % count) : -1;
}

} // namespace pedal
