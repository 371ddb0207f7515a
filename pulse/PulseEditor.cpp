/*
 * Builds the editor: twenty knobs bound to the parameter tree in two rows, the seed buttons, the
 * clip-length box and the drag tile, laid out in design pixels and scaled as a whole. The box
 * writes its bar count into the drag tile's "bars" property. A timer at about 30 Hz handles queued
 * input and repaints the display only when its state changed.
 */
#include "pulse/PulseEditor.h"

#include "pulse/Seed.h"
#include "ui/PanelScaling.h"
#include "ui/QueuedInput.h"

namespace
{
using Scale = vellui::Knob::Scale;

// Top edges of the two knob rows in design pixels; the panel's section titles sit 20 pixels above
// each.
constexpr int knobRowHarmony = 300;
constexpr int knobRowMelody = 434;

// The bar counts of the clip-length box's items 1 … 4.
int barsForItem (int itemId)
{
    // Item ids start at 1 as added below; 4 and any other id, 0 for no selection included, give 8.
    switch (itemId)
    {
        case 1: return 1;
        case 2: return 2;
        case 3: return 4;
        default: return 8;
    }
}
} // namespace

PulseEditor::PulseEditor (PulseProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      display (p),
      dragMidi (p),
      prevSeed ("<"),
      newMelody ("NEW MELODY"),
      nextSeed (">")
{
    setLookAndFeel (&lnf);
    addAndMakeVisible (panel);
    panel.addAndMakeVisible (display);
    panel.addAndMakeVisible (dragMidi);

    auto addKnob = [this] (const char* id, const char* label, Scale scale, juce::StringArray choices, int column, int y)
    {
        // The OwnedArray owns each knob. Column c spans 48 + 100c to 144 + 100c, so column 9 ends
        // at 1044.
        auto* knob = knobs.add (new vellui::Knob (processorRef.apvts, id, label, scale, std::move (choices)));
        panel.addAndMakeVisible (knob);
        knob->setBounds (48 + 100 * column, y, 96, 104);
    };

    // Blank labels for the sharps leave only the naturals marked on the key knob.
    addKnob ("key", "Key", Scale::stepped, { "C", "", "D", "", "E", "F", "", "G", "", "A", "", "B" }, 0, knobRowHarmony);
    addKnob ("scale", "Scale", Scale::stepped, { "MIN", "HMN", "PHR", "DOR", "PNT", "PHD", "MAJ" }, 1, knobRowHarmony);
    addKnob ("octave", "Octave", Scale::minMax, {}, 2, knobRowHarmony);
    addKnob ("range", "Range", Scale::stepped, { "1", "2", "3" }, 3, knobRowHarmony);
    addKnob ("progression", "Chords", Scale::stepped, { "OFF", "1", "2", "3", "4", "5", "6" }, 4, knobRowHarmony);
    addKnob ("steps", "Steps", Scale::minMax, {}, 5, knobRowHarmony);
    addKnob ("rate", "Rate", Scale::stepped, { "1/8", "1/16", "T", "1/32" }, 6, knobRowHarmony);
    addKnob ("gate", "Gate", Scale::zeroToTen, {}, 7, knobRowHarmony);
    addKnob ("swing", "Swing", Scale::zeroToTen, {}, 8, knobRowHarmony);
    addKnob ("velocity", "Velocity", Scale::minMax, {}, 9, knobRowHarmony);
    addKnob ("density", "Density", Scale::zeroToTen, {}, 0, knobRowMelody);
    addKnob ("contour", "Contour", Scale::zeroToTen, {}, 1, knobRowMelody);
    addKnob ("repetition", "Repetition", Scale::zeroToTen, {}, 2, knobRowMelody);
    addKnob ("octaveJump", "Oct Jumps", Scale::zeroToTen, {}, 3, knobRowMelody);
    addKnob ("ties", "Ties", Scale::zeroToTen, {}, 4, knobRowMelody);
    addKnob ("slide", "Slide", Scale::zeroToTen, {}, 5, knobRowMelody);
    addKnob ("accent", "Accent", Scale::zeroToTen, {}, 6, knobRowMelody);
    addKnob ("mutate", "Mutate", Scale::zeroToTen, {}, 7, knobRowMelody);
    addKnob ("seed", "Seed", Scale::minMax, {}, 8, knobRowMelody);
    addKnob ("follow", "MIDI In", Scale::stepped, { "OFF", "TRNS", "HOLD" }, 9, knobRowMelody);

    // The seed buttons read the parameter itself, so quick clicks add up.
    const auto* seed = processorRef.apvts.getRawParameterValue ("seed");
    // Falls back to minSeed when the tree holds no "seed" parameter.
    const auto currentSeed = [seed] { return seed != nullptr ? pulse::seedFrom (seed->load()) : pulse::minSeed; };

    // nextInt (maxSeed) returns 0 … maxSeed − 1, so the new seed lies in 1 … maxSeed.
    newMelody.onClick = [this] { processorRef.setSeed (1 + juce::Random::getSystemRandom().nextInt (pulse::maxSeed)); };
    prevSeed.onClick = [this, currentSeed] { processorRef.setSeed (pulse::previousSeed (currentSeed())); };
    nextSeed.onClick = [this, currentSeed] { processorRef.setSeed (pulse::nextSeed (currentSeed())); };
    newMelody.setTooltip ("Roll a new seed: a fresh melody with the same character settings");

    panel.addAndMakeVisible (prevSeed);
    panel.addAndMakeVisible (newMelody);
    panel.addAndMakeVisible (nextSeed);

    barsBox.addItemList ({ "1 bar", "2 bars", "4 bars", "8 bars" }, 1);
    // Id 3 is "4 bars". No notification is sent, so onChange does not run and the property is set
    // to 4 by hand just below.
    barsBox.setSelectedId (3, juce::dontSendNotification);
    vellui::applyComboBoxStyling (barsBox);
    vellui::applyEditorStyling (lnf);
    barsBox.onChange = [this] { dragMidi.getProperties().set ("bars", barsForItem (barsBox.getSelectedId())); };
    dragMidi.getProperties().set ("bars", 4);
    panel.addAndMakeVisible (barsBox);

    dragMidi.setBounds (904, 16, 150, 30);
    barsBox.setBounds (816, 19, 80, 24);
    nextSeed.setBounds (770, 18, 30, 26);
    // The buttons are placed right to left with 4-pixel gaps: next at 770, new melody at 646 …
    // 766, previous at 612 … 642.
    newMelody.setBounds (nextSeed.getX() - 124, 18, 120, 26);
    prevSeed.setBounds (newMelody.getX() - 34, 18, 30, 26);
    display.setBounds (46, 76, 1008, 190);

    vellui::makeResizable (*this, sizeLimits, designWidth, designHeight);

    startTimer (33);
}

PulseEditor::~PulseEditor()
{
    // The look and feel is detached before the lnf member is destroyed, since JUCE asserts when a
    // LookAndFeel is deleted while still in use.
    setLookAndFeel (nullptr);
    stopTimer();
}

void PulseEditor::paint (juce::Graphics&)
{
    // The panel covers everything.
}

void PulseEditor::resized()
{
    vellui::fitPanel (panel, *this, designWidth, designHeight);
}

void PulseEditor::timerCallback()
{
    vellui::handleQueuedInput();

    // The stand-alone program never plays, so most ticks find nothing new.
    if (display.hasChanged())
        display.repaint();
}
