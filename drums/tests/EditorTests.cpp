// The drum machine's editor: knobs of the selected voice, pattern box, CLEAR,
// SEQUENCER, window size and the painted panel.

#include "drums/PatternPresets.h"
#include "drums/tests/EditorRig.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/StateBlobs.h"
#include "ui/WoodPanel.h"
#include "ui/PanelDrawing.h"
#include "ui/tests/Golden.h"
#include "ui/tests/Render.h"

#include <gtest/gtest.h>

#include <climits>

using namespace vellmark::test;
using Scale = vellui::Knob::Scale;

namespace
{
void click (juce::Button& button)
{
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    juce::Component& c = button; // the events a real click delivers
    c.mouseDown (mouseAt (button, centre));
    c.mouseUp (mouseAt (button, centre));
}

struct KnobCase
{
    juce::String id;
    const char* label;
    Scale scale;
    juce::Rectangle<int> bounds;
    float value; // a plain value to turn it to
};

// The five knobs of a voice, left of the master knobs.
std::vector<KnobCase> voiceKnobsOf (int v)
{
    return {
        { DrumProcessor::pid (v, "Tune"), "Tune", Scale::bipolar, { 40, 470, 80, 104 }, -7.0f },
        { DrumProcessor::pid (v, "Decay"), "Decay", Scale::zeroToTen, { 120, 470, 80, 104 }, 0.9f },
        { DrumProcessor::pid (v, "Tone"), "Tone", Scale::zeroToTen, { 200, 470, 80, 104 }, 0.1f },
        { DrumProcessor::pid (v, "Level"), "Level", Scale::zeroToTen, { 280, 470, 80, 104 }, 0.3f },
        { DrumProcessor::pid (v, "Pan"), "Pan", Scale::bipolar, { 360, 470, 80, 104 }, -0.6f },
    };
}

void expectKnobs (DrumProcessor& drums, const juce::OwnedArray<vellui::Knob>& knobs, const std::vector<KnobCase>& cases)
{
    ASSERT_EQ (knobs.size(), (int) cases.size());

    for (int k = 0; k < knobs.size(); ++k)
    {
        const auto& c = cases[(size_t) k];
        SCOPED_TRACE (c.id);
        auto* knob = knobs[k];
        EXPECT_EQ (knob->getLabel(), c.label);
        EXPECT_EQ (knob->getScale(), c.scale);
        EXPECT_EQ (knob->getBounds(), c.bounds);
        EXPECT_TRUE (knob->isVisible());

        // Bound both ways: turning the knob sets the parameter, and back.
        knob->slider.setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (drums.apvts.getRawParameterValue (c.id)->load(), c.value, 1.0e-5f);

        auto* parameter = drums.apvts.getParameter (c.id);
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        EXPECT_NEAR (knob->slider.getValue(), parameter->convertFrom0to1 (parameter->getDefaultValue()), 1.0e-5);
    }
}

TEST (Editor, ProcessorOpensIt)
{
    DrumProcessor drums;
    std::unique_ptr<juce::AudioProcessorEditor> editor (drums.createEditor());
    auto* drumEditor = dynamic_cast<DrumEditor*> (editor.get());
    ASSERT_NE (drumEditor, nullptr);
    EXPECT_EQ (&drumEditor->processorRef, &drums);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1200, 600));
    EXPECT_EQ (&editor->getLookAndFeel(), &drumEditor->lnf);
    EXPECT_EQ (drumEditor->grid.getBounds(), juce::Rectangle<int> (40, 82, 1120, 342));
    EXPECT_EQ (drumEditor->grid.getParentComponent(), &drumEditor->panel);
}

TEST (Editor, OpensOnTheKickWithItsKnobsAndTheMasterKnobs)
{
    EditorRig e;
    EXPECT_EQ (e.editor.selectedVoice, 0);
    expectKnobs (e.rig.drums, e.editor.voiceKnobs, voiceKnobsOf (0));

    expectKnobs (e.rig.drums, e.editor.masterKnobs, {
        { "swing", "Swing", Scale::zeroToTen, { 840, 470, 80, 104 }, 0.25f },
        { "accent", "Accent", Scale::zeroToTen, { 920, 470, 80, 104 }, 0.75f },
        { "drive", "Drive", Scale::zeroToTen, { 1000, 470, 80, 104 }, 0.6f },
        { "volume", "Volume", Scale::zeroToTen, { 1080, 470, 80, 104 }, -20.0f },
    });
}

TEST (Editor, PlateClickBindsTheFiveKnobsToThatVoice)
{
    EditorRig e;
    const int children = e.editor.panel.getNumChildComponents();

    for (int v : { 6, 1, 7 })
    {
        SCOPED_TRACE (v);
        e.press (60.0f, 40.0f * (float) v + 20.0f);
        EXPECT_EQ (e.editor.selectedVoice, v);
        expectKnobs (e.rig.drums, e.editor.voiceKnobs, voiceKnobsOf (v));
        EXPECT_EQ (e.editor.panel.getNumChildComponents(), children); // the old knobs are gone
    }
}

// The panel's own drawing (no controls) for the selected voice.
juce::Image panelOnly (DrumEditor& editor)
{
    return vellui::test::render (1200, 600, [&] (juce::Graphics& g) { editor.panel.paint (g); });
}

TEST (Editor, VoiceTitleNamesTheSelectedVoiceAndNothingElseChanges)
{
    EditorRig e;
    const juce::Rectangle<int> titleArea (38, 450, 404, 18);

    const auto expectTitle = [&] (const juce::Image& panel, const char* text)
    {
        const auto reference = vellui::test::render (1200, 600, [&] (juce::Graphics& g) {
            vellui::drawWoodPanel (g, 1200, 600);
            vellui::sectionTitle (g, { 40.0f, 452.0f, 400.0f, 14.0f }, text);
        });
        EXPECT_TRUE (vellui::test::identical (panel.getClippedImage (titleArea), reference.getClippedImage (titleArea))) << text;
    };

    const auto kick = panelOnly (e.editor);
    expectTitle (kick, "VOICE  KICK");

    e.editor.selectVoice (4);
    const auto closedHat = panelOnly (e.editor);
    expectTitle (closedHat, "VOICE  C HAT");

    // Outside the title the two panels are the same.
    auto a = kick.createCopy(), b = closedHat.createCopy();
    a.clear (titleArea);
    b.clear (titleArea);
    EXPECT_TRUE (vellui::test::identical (a, b));
}

//==============================================================================
TEST (Editor, PatternBoxLoadsPresetsAndClearEmptiesTheGrid)
{
    EditorRig e;
    auto& drums = e.rig.drums;
    auto& box = e.editor.patternBox;
    const auto& presets = drums::patternPresets();

    ASSERT_EQ (box.getNumItems(), 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (box.getItemText (i), presets[(size_t) i].name);
        EXPECT_EQ (box.getItemId (i), i + 1);
    }

    EXPECT_EQ (box.getName(), "");
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (984, 18, 170, 26));
    EXPECT_EQ (e.editor.clearButton.getBounds(), juce::Rectangle<int> (904, 18, 70, 26));
    EXPECT_EQ (e.editor.sequencerButton.getBounds(), juce::Rectangle<int> (784, 18, 110, 26));

    const auto presetCells = [&] (int i)
    {
        DrumProcessor fresh;
        fresh.loadPatternPreset (i);
        std::string s;
        for (auto& row : fresh.pattern)
            for (auto& c : row)
                s += (char) ('0' + c.load());
        return s;
    };

    // An item loads its preset.
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (e.cells(), presetCells (1));
    EXPECT_EQ (drums.patternIndex.load(), 1);

    // Choosing the item already shown sends no change: edits stay.
    drums.pattern[0][1].store (2);
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (e.cell (0, 1), 2);

    // CLEAR: "Empty" in the box, every cell off.
    click (e.editor.clearButton);
    EXPECT_EQ (box.getSelectedId(), 8);
    EXPECT_EQ (box.getText(), "Empty");
    EXPECT_EQ (e.cells(), std::string (128, '0'));
    EXPECT_EQ (drums.patternIndex.load(), 7);

    // "Melodic" brings its pattern back.
    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (e.cells(), presetCells (0));

    // Nothing selected does nothing.
    box.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (e.cells(), presetCells (0));
    EXPECT_EQ (drums.patternIndex.load(), 0);
}

// A state saved by `drums` with "patternIndex" replaced.
juce::MemoryBlock stateWithIndex (DrumProcessor& drums, const juce::String& index)
{
    const auto xml = juce::parseXML (xmlTextOf (stateOf (drums)));
    xml->setAttribute ("patternIndex", index);
    return blobOf (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

TEST (Editor, AfterAStateLoadTheBoxShowsTheStoredPresetOrNothing)
{
    const struct
    {
        const char* stored;
        int id;
        const char* text;
    } cases[] = {
        { "3", 4, "Broken" },   { "0", 1, "Melodic" },     { "7", 8, "Empty" },
        { "8", 0, "" },         { "-1", 0, "" },           { "2147483647", 0, "" },
        { "-2147483648", 0, "" }, { "12", 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        EditorRig e;
        auto& drums = e.rig.drums;
        e.editor.patternBox.setSelectedId (6, juce::sendNotificationSync); // "Minimal"
        const auto cells = e.cells();

        load (drums, stateWithIndex (drums, c.stored));
        e.editor.timerCallback();
        EXPECT_EQ (e.editor.patternBox.getSelectedId(), c.id);
        EXPECT_EQ (e.editor.patternBox.getText(), c.text);
        EXPECT_EQ (e.cells(), cells); // showing is not loading

        e.editor.timerCallback();
        EXPECT_EQ (e.editor.patternBox.getSelectedId(), c.id);

        // A window opened on that state shows the same.
        DrumEditor reopened (drums);
        EXPECT_EQ (reopened.patternBox.getSelectedId(), c.id);
        EXPECT_EQ (reopened.patternBox.getText(), c.text);
    }
}

TEST (Editor, SequencerButtonFollowsAndSetsTheParameter)
{
    EditorRig e;
    auto& drums = e.rig.drums;
    auto& button = e.editor.sequencerButton;
    const auto sequencer = [&] { return drums.apvts.getRawParameterValue ("sequencer")->load(); };

    EXPECT_EQ (button.getButtonText(), "SEQUENCER");
    EXPECT_EQ (e.editor.clearButton.getButtonText(), "CLEAR");
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (button.getTooltip().startsWith ("On: plays the pattern"));

    click (button);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (sequencer(), 0.0f);
    click (button);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (sequencer(), 1.0f);

    // A restored state with the sequencer off shows the button untoggled.
    DrumProcessor other;
    other.apvts.getParameter ("sequencer")->setValueNotifyingHost (0.0f);
    load (drums, stateOf (other));
    EXPECT_FALSE (button.getToggleState());
}

//==============================================================================
// The kit's scaling at this panel's design size (its own tests hold the
// rest); the grid scales with the panel.
TEST (Editor, ScalesItsPanelToTheWindow)
{
    EditorRig e;
    auto& editor = e.editor;
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1200, 600));

    editor.setBoundsConstrained ({ 0, 0, 300, 150 });
    EXPECT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (0, 0, 600, 300));
    EXPECT_EQ (editor.panel.getBounds(), juce::Rectangle<int> (0, 0, 1200, 600));
    EXPECT_EQ (editor.panel.getTransform(), juce::AffineTransform::scale (0.5f));
    EXPECT_EQ (editor.getLocalArea (&editor.grid, editor.grid.getLocalBounds()), juce::Rectangle<int> (20, 41, 560, 171));
}

TEST (Editor, PanelPaintsTheSamePixelsTwice)
{
    EditorRig e;
    e.rig.drums.loadPatternPreset (0);
    e.editor.timerCallback();
    const auto first = vellui::test::render (e.editor);
    EXPECT_TRUE (vellui::test::identical (first, vellui::test::render (e.editor)));
    EXPECT_EQ (vellui::test::opaqueBounds (first, 254), first.getBounds()); // no hole in the panel

    vellui::test::keepForViewing (first, "drums_editor");

    // Snare selected, the sequencer on step 5 with two lamps lit, at 2:1.
    e.editor.selectVoice (1);
    e.rig.drums.playingStep.store (4);
    e.rig.drums.voiceActivity[0].store (1.0f);
    e.rig.drums.voiceActivity[4].store (0.4f);
    vellui::test::keepForViewing (vellui::test::render (e.editor), "drums_editor_playing");

    // The sizes a resize gives: an odd scale, one and a half and twice, each
    // held long enough for the panel to be drawn at that size.
    for (const int width : { 1644, 1800, 2400 })
    {
        e.editor.setSize (width, width / 2);
        vellmark::test::runFor (vellui::CachedDrawing::settleMs + 50);
        vellui::test::keepForViewing (vellui::test::render (e.editor), "drums_editor_" + juce::String (width));
    }
}

// The panel and the grid's shadows are drawn once per window size and then
// copied: a lamp's repaint does not draw them again, a resize does, and the
// resized window looks as one opened at that size.
TEST (Editor, DrawsItsPanelOncePerSize)
{
    EditorRig e;
    const auto& body = e.editor.panel.body;

    vellui::test::render (e.editor);
    e.rig.drums.voiceActivity[2].store (1.0f);
    e.editor.timerCallback();
    vellui::test::render (e.editor);
    EXPECT_EQ (body.draws(), 1);

    e.editor.setSize (1644, 822);
    const auto resized = vellui::test::render (e.editor);
    vellui::test::render (e.editor);
    EXPECT_EQ (body.draws(), 2);

    EditorRig fresh;
    fresh.rig.drums.voiceActivity[2].store (1.0f);
    fresh.editor.setSize (1644, 822);
    EXPECT_TRUE (vellui::test::identical (resized, vellui::test::render (fresh.editor)));
}

// The drum machine at its design size with its default pattern, stopped,
// the kick's lamp lit, against the picture in drums/tests/golden.
TEST (DrumEditorGolden, MatchesTheReference)
{
    vellui::test::GoldenFonts fonts;
    ASSERT_TRUE (fonts.ready());

    DrumProcessor drums;
    DrumEditor editor (drums);
    drums.voiceActivity[0].store (1.0f);

    EXPECT_TRUE (vellui::test::matchesGolden (vellui::test::render (editor), vellui::test::goldenFolder(), "drums"));
}

} // namespace
