#include "ui/PanelScaling.h"

namespace vellui
{

void makeResizable (juce::AudioProcessorEditor& editor, int designWidth, int designHeight)
{
    editor.setResizable (true, true);
    editor.setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);
    editor.getConstrainer()->setFixedAspectRatio ((double) designWidth / designHeight);
    editor.setSize (designWidth, designHeight);
}

void fitPanel (juce::Component& panel, const juce::Component& window, int designWidth, int designHeight)
{
    const float s = juce::jmin ((float) window.getWidth() / (float) designWidth,
                                (float) window.getHeight() / (float) designHeight);
    panel.setBounds (0, 0, designWidth, designHeight);

    if (s > 0.0f)
        panel.setTransform (juce::AffineTransform::scale (s));
}

} // namespace vellui
