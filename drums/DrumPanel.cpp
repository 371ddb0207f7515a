/*
 * Paints the panel behind every control: the wood, corner screws, lettering, two grooves, the
 * MASTER title, the MIDI legend and a usage line. All of it, along with the grid's drop shadows,
 * goes through the panel's cached drawing, so it is drawn again only when the cache is rebuilt.
 * The VOICE title is painted live over the cache on every paint, which lets repaintVoiceTitle
 * refresh that strip alone.
 */
#include "drums/DrumEditor.h"

#include "drums/Sequencer.h"
#include "ui/Colours.h"
#include "ui/Font.h"
#include "ui/PanelDrawing.h"
#include "ui/WoodPanel.h"

namespace
{
const juce::Rectangle<float> voiceTitleArea { 40.0f, 452.0f, 400.0f, 14.0f };

struct ScrewDef
{
    float x, y, angle;
};

// Four screws near the corners, each drawn at its own fixed angle.
const ScrewDef kScrews[] = {
    { 36.0f, 10.0f, 0.002531569f },
    { 1164.0f, 10.0f, 1.820244f },
    { 36.0f, 590.0f, 1.619397f },
    { 1164.0f, 590.0f, 3.035725f },
};

// One note that plays each voice, for the legend.
constexpr int kLegendNotes[drums::numVoices] = { 36, 38, 39, 37, 42, 46, 45, 70 };

// "MIDI   KICK C1   SNARE D1   ...", C1 being note 36.
const juce::String& midiLegend()
{
    // The string is built on first use and then kept, so paint never rebuilds it.
    static const juce::String text = []
    {
        juce::String s ("MIDI");

        for (int v = 0; v < drums::numVoices; ++v)
            s << "   " << drums::voiceShort (v) << " " << juce::MidiMessage::getMidiNoteName (kLegendNotes[v], true, true, 3);

        return s;
    }();

    return text;
}

void groove (juce::Graphics& g, float y)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
    g.drawLine (26.0f, y, 1174.0f, y, 1.6f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
    g.drawLine (26.0f, y + 1.5f, 1174.0f, y + 1.5f, 1.0f);
}

// The panel without the voice title, which nothing else overlaps.
void paintBody (juce::Graphics& g, int width, int height)
{
    vellui::drawWoodPanel (g, width, height);

    for (const auto& screw : kScrews)
        vellui::drawScrew (g, { screw.x, screw.y }, screw.angle, 0.84f, true);

    g.setColour (vellui::colours::cream);
    g.setFont (vellui::font (24.0f, true, 0.3f));
    g.drawText ("VELLMARK DRUMS", juce::Rectangle<float> (44.0f, 12.0f, 460.0f, 30.0f), juce::Justification::centredLeft);

    g.setColour (vellui::colours::creamDim);
    g.setFont (vellui::font (10.5f, false, 0.18f));
    g.drawText ("EIGHT-VOICE ANALOG DRUM MACHINE", juce::Rectangle<float> (46.0f, 40.0f, 420.0f, 14.0f),
                juce::Justification::centredLeft);

    groove (g, 61.0f);
    groove (g, 441.0f);

    vellui::sectionTitle (g, { 840.0f, 452.0f, 320.0f, 14.0f }, "MASTER");

    g.setFont (vellui::font (9.0f, true, 0.12f));
    g.setColour (vellui::colours::creamDim);
    // The legend is fitted into a 340 × 60 box, wrapping onto at most three lines.
    g.drawFittedText (midiLegend(), { 470, 490, 340, 60 }, juce::Justification::centred, 3, 0.0f);

    g.setColour (vellui::colours::cream.withAlpha ((juce::uint8) 0x8c));
    g.drawFittedText ("CLICK A STEP: ON, ACCENT, OFF.   CLICK A NAME TO HEAR AND EDIT IT.", { 470, 540, 340, 20 },
                      juce::Justification::centred, 1, 0.0f);
}
} // namespace

DrumEditor::Panel::~Panel() = default;

void DrumEditor::Panel::repaintVoiceTitle()
{
    // The strip is grown by 2 px and rounded outward to whole pixels before the repaint.
    repaint (voiceTitleArea.expanded (2.0f).getSmallestIntegerContainer());
}

void DrumEditor::Panel::paint (juce::Graphics& g)
{
    body.paint (g, getWidth(), getHeight(), [this] (juce::Graphics& b)
    {
        paintBody (b, getWidth(), getHeight());

        // The grid's shadows, cut at its edges as its own paint would be.
        b.reduceClipRegion (owner.grid.getBounds());
        // The clip is reduced in panel coordinates first. Only then does the origin move to the
        // grid's corner, so paintShadows draws in grid coordinates.
        b.setOrigin (owner.grid.getPosition());
        owner.grid.paintShadows (b);
    });

    // This title sits outside the cache, so changing the selected voice repaints only this strip.
    vellui::sectionTitle (g, voiceTitleArea, juce::String ("VOICE  ") + drums::voiceShort (owner.selectedVoice));
}
