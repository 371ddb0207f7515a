#include "ui/PanelDrawing.h"

#include "ui/Colours.h"
#include "ui/Font.h"

#include <cmath>

namespace vellui
{

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float slotAngle, float scale, bool dark)
{
    const float s = scale;
    const float cx = centre.x;
    const float cy = centre.y;
    const auto black = juce::Colours::black;
    const auto white = juce::Colours::white;

    // Shadow: its offset stays the same at every scale.
    g.setColour (black.withAlpha ((juce::uint8) 0x8c));
    g.fillEllipse (cx - 5.0f * s + 0.8f, cy - 5.0f * s + 1.2f, 10.0f * s, 10.0f * s);

    // Head.
    const juce::Colour lit (dark ? 0xff4a4a4du : 0xffd9dcdfu);
    const juce::Colour shaded (dark ? 0xff0d0d0eu : 0xff5d6066u);
    g.setGradientFill (juce::ColourGradient (lit, cx - 3.0f * s, cy - 3.0f * s,
                                             shaded, cx + 3.5f * s, cy + 4.0f * s, false));
    g.fillEllipse (cx - 5.0f * s, cy - 5.0f * s, 10.0f * s, 10.0f * s);

    // Slot across 0.82 of the head's radius.
    const juce::Point<float> d (4.1f * s * std::cos (slotAngle), 4.1f * s * std::sin (slotAngle));
    const juce::Line<float> slot (centre - d, centre + d);
    g.setColour (black.withAlpha ((juce::uint8) 0xd9));
    g.drawLine (slot, 1.6f * s);

    // Highlight on the slot's lower edge.
    const juce::Point<float> shift (0.4f, 1.0f * s);
    g.setColour (white.withAlpha ((juce::uint8) (dark ? 0x38 : 0x99)));
    g.drawLine (juce::Line<float> (slot.getStart() + shift, slot.getEnd() + shift), 0.5f);

    // Glint.
    g.setColour (white.withAlpha ((juce::uint8) (dark ? 0x4c : 0xb2)));
    g.fillEllipse (cx - 2.75f * s, cy - 3.0f * s, 2.25f * s, 1.75f * s);
}

void sectionTitle (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text)
{
    const auto f = font (11.0f, true, 0.22f);
    g.setFont (f);

    const float half = (textWidth (f, text) + 14.0f) / 2.0f;
    const float mx = area.getX() + area.getWidth() / 2.0f;
    const float my = area.getY() + area.getHeight() / 2.0f;

    // The rules are not clamped to the area: a text wider than the area pushes
    // them outwards past its edges.
    g.setColour (colours::cream.withAlpha ((juce::uint8) 0x59));
    g.drawLine (area.getX(), my, mx - half, my, 1.0f);
    g.drawLine (mx + half, my, area.getRight(), my, 1.0f);

    g.setColour (colours::cream);
    g.drawText (text, area, juce::Justification::centred, false);
}

} // namespace vellui
