/*
 * Paints the panel's face in design coordinates: the wood, four screws, the title and subtitle, a
 * divider under the header, and the section titles over the knob rows.
 */
#include "pulse/PulseEditor.h"

#include "ui/Colours.h"
#include "ui/Font.h"
#include "ui/PanelDrawing.h"
#include "ui/WoodPanel.h"

namespace
{
struct Screw
{
    float x, y, angle;
};

// One screw per corner, 36 pixels in from the sides and 10 from the top and bottom of the 1100 ×
// 548 design; the fixed angles make every paint look alike.
constexpr Screw kScrews[] = {
    { 36.0f, 10.0f, 0.0011251412f },
    { 1064.0f, 10.0f, 2.9040496f },
    { 36.0f, 538.0f, 1.1412438f },
    { 1064.0f, 538.0f, 3.0529101f },
};
} // namespace

void PulseEditor::Panel::paint (juce::Graphics& g)
{
    namespace colours = vellui::colours;

    vellui::drawWoodPanel (g, getWidth(), getHeight());

    for (const auto& screw : kScrews)
        vellui::drawScrew (g, { screw.x, screw.y }, screw.angle, 0.84f, true);

    g.setColour (colours::cream);
    g.setFont (vellui::font (24.0f, true, 0.3f));
    g.drawText ("VELLMARK PULSE", juce::Rectangle<float> (50.0f, 12.0f, 420.0f, 30.0f),
                juce::Justification::centredLeft, false);

    g.setColour (colours::creamDim);
    g.setFont (vellui::font (10.5f, false, 0.18f));
    g.drawText ("GENERATIVE MELODY SEQUENCER", juce::Rectangle<float> (52.0f, 40.0f, 420.0f, 14.0f),
                juce::Justification::centredLeft, false);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
    // A dark line with a faint light one 1.5 pixels below it.
    g.drawLine (26.0f, 61.0f, 1074.0f, 61.0f, 1.6f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
    g.drawLine (26.0f, 62.5f, 1074.0f, 62.5f, 1.0f);

    // Each title sits 20 pixels above its knob row, at 300 and 434.
    vellui::sectionTitle (g, { 46.0f, 280.0f, 1000.0f, 14.0f }, "HARMONY & TIME");
    vellui::sectionTitle (g, { 46.0f, 414.0f, 1000.0f, 14.0f }, "MELODY");
}
