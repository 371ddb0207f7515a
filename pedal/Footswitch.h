#pragma once

// The stomp switch of the pedals: a hexagonal nut with a round cap that sinks
// a little while pressed. Clicking toggles its state; the state itself is not
// drawn (the status lamp shows it).

#include <juce_gui_basics/juce_gui_basics.h>

namespace pedal
{

class Footswitch : public juce::Button
{
public:
    Footswitch();
    ~Footswitch() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Footswitch)
};

} // namespace pedal
