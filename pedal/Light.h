#pragma once

// A pedal lamp: the large jewel lamp with its halo (glow on), or the small
// indicator (glow off). `level` 0 … 1 is its brightness; the owning editor's
// timer moves it with show().

#include <juce_gui_basics/juce_gui_basics.h>

namespace pedal
{

class Light : public juce::Component
{
public:
    explicit Light (bool glowing);
    ~Light() override;

    void paint (juce::Graphics& g) override;

    // Takes `target` as the new level and repaints this lamp alone, but only
    // when it differs from the shown level by more than 0.01.
    void show (float target);

    bool glow = true;
    float level = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Light)
};

} // namespace pedal
