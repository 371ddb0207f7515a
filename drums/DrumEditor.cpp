/*
 * Builds the drum editor panel: the step grid, four master knobs, five knobs for the selected
 * voice, a pattern preset box, a clear button and a sequencer switch. Voice knobs are rebuilt on
 * each voice selection and attached to that voice's parameters. Choosing a preset or clearing
 * loads a pattern into the processor and refreshes the grid. A 33 ms timer handles queued input,
 * refreshes the grid and keeps the box in step with the processor's pattern index. The look and
 * feel is set on construction and detached in the destructor before the member is destroyed.
 */
#include "drums/DrumEditor.h"

#include "drums/GridGeometry.h"
#include "drums/PatternPresets.h"
#include "ui/ComboItems.h"
#include "ui/PanelScaling.h"
#include "ui/QueuedInput.h"

namespace
{
using Scale = vellui::Knob::Scale;

// A knob's parameter id, or for voice knobs the control name passed to pid, with its label and
// scale.
struct KnobDef
{
    const char* id;
    const char* label;
    Scale scale;
};

const KnobDef kMasterKnobs[] = {
    { "swing", "Swing", Scale::zeroToTen },
    { "accent", "Accent", Scale::zeroToTen },
    { "drive", "Drive", Scale::zeroToTen },
    { "volume", "Volume", Scale::zeroToTen },
};

// The control name is also the label.
const KnobDef kVoiceKnobs[] = {
    { "Tune", "Tune", Scale::bipolar },
    { "Decay", "Decay", Scale::zeroToTen },
    { "Tone", "Tone", Scale::zeroToTen },
    { "Level", "Level", Scale::zeroToTen },
    { "Pan", "Pan", Scale::bipolar },
};

// Knob size and the y of the knob row shared by master and voice knobs.
constexpr int knobWidth = 80, knobHeight = 104, knobRowY = 470;

int numPresets() { return (int) drums::patternPresets().size(); }

// The pattern box's item for a preset index; nothing selected for an index
// outside the presets, as a restored state may hold.
int boxIdFor (int presetIndex)
{
    return vellui::itemIdFor (presetIndex, numPresets());
}
} // namespace

DrumEditor::DrumEditor (DrumProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p)
{
    setLookAndFeel (&lnf);

    addAndMakeVisible (panel);
    panel.addAndMakeVisible (grid);
    grid.setBounds (40, 82, drums::grid::width, drums::grid::height);

    for (int i = 0; i < (int) std::size (kMasterKnobs); ++i)
    {
        const auto& def = kMasterKnobs[i];
        auto* knob = masterKnobs.add (new vellui::Knob (processorRef.apvts, def.id, def.label, def.scale, {}));
        panel.addAndMakeVisible (knob);
        knob->setBounds (840 + knobWidth * i, knobRowY, knobWidth, knobHeight);
    }

    vellui::applyComboBoxStyling (patternBox);
    vellui::applyEditorStyling (lnf);

    // Box ids are the preset index plus 1, since 0 means no selection; presets with an empty name
    // are left out of the box but keep their index.
    for (int i = 0; i < numPresets(); ++i)
        if (const juce::String name (drums::patternPresets()[(size_t) i].name); name.isNotEmpty())
            patternBox.addItem (name, i + 1);

    // Shows the current pattern without triggering patternChosen, which would reload it.
    patternBox.setSelectedId (boxIdFor (processorRef.patternIndex.load()), juce::dontSendNotification);
    patternBox.onChange = [this] { patternChosen(); };
    panel.addAndMakeVisible (patternBox);

    sequencerButton.setClickingTogglesState (true);
    sequencerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processorRef.apvts, "sequencer", sequencerButton);
    sequencerButton.setTooltip ("On: plays the pattern in time with the host. Off: plays only from MIDI notes.");
    panel.addAndMakeVisible (sequencerButton);

    clearButton.onClick = [this] { clearPattern(); };
    panel.addAndMakeVisible (clearButton);

    patternBox.setBounds (984, 18, 170, 26);
    clearButton.setBounds (904, 18, 70, 26);
    sequencerButton.setBounds (784, 18, 110, 26);

    selectVoice (0);

    vellui::makeResizable (*this, sizeLimits, designWidth, designHeight);

    startTimer (33);
}

DrumEditor::~DrumEditor()
{
    setLookAndFeel (nullptr);
}

void DrumEditor::selectVoice (int voice)
{
    const int previous = selectedVoice;
    selectedVoice = voice;
    // Clearing the owned array deletes the previous voice's knobs before new ones attach to the
    // chosen voice's parameters.
    voiceKnobs.clear();

    for (int k = 0; k < (int) std::size (kVoiceKnobs); ++k)
    {
        const auto& def = kVoiceKnobs[k];
        auto* knob = voiceKnobs.add (new vellui::Knob (processorRef.apvts, DrumProcessor::pid (voice, def.id),
                                                       def.label, def.scale, {}));
        panel.addAndMakeVisible (knob);
        knob->setBounds (40 + knobWidth * k, knobRowY, knobWidth, knobHeight);
    }

    panel.repaintVoiceTitle();
    // Both the old and the new plate repaint, so each shows its changed selection.
    grid.repaintPlate (previous);
    grid.repaintPlate (voice);
}

void DrumEditor::patternChosen()
{
    const int id = patternBox.getSelectedId();

    // Id 0 means nothing is selected, so nothing is loaded.
    if (id > 0)
    {
        processorRef.loadPatternPreset (id - 1);
        grid.refresh();
    }
}

void DrumEditor::clearPattern()
{
    // The last preset is the all-off "Empty".
    const int n = numPresets();
    // Box id n is the last preset, index n - 1; setting the box silently keeps patternChosen from
    // loading it a second time.
    processorRef.loadPatternPreset (n - 1);
    patternBox.setSelectedId (n, juce::dontSendNotification);
    grid.refresh();
}

void DrumEditor::resized()
{
    vellui::fitPanel (panel, *this, designWidth, designHeight);
}

void DrumEditor::timerCallback()
{
    // Runs every 33 ms on the message thread, as started in the constructor.
    vellui::handleQueuedInput();
    grid.refresh();

    // A preset loaded elsewhere, e.g. by a state restore, shows in the box.
    vellui::showItem (patternBox, boxIdFor (processorRef.patternIndex.load()));
}
