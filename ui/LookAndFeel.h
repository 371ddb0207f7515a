#pragma once

// The look of every unit's controls: knob bodies, text buttons, value bubbles
// and the popup font. Every editor owns one as its member `lnf`, installs it
// on itself first thing in its constructor and removes it first thing in its
// destructor.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellui
{

class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
};

// The popup-menu colours every editor puts on its look-and-feel.
void applyEditorStyling (LookAndFeel& lnf);

// The colours every editor gives each of its combo boxes.
void applyComboBoxStyling (juce::ComboBox& box);

} // namespace vellui
