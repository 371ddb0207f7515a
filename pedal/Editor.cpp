/*
 * Builds the pedal editor from the processor's spec. Each control is placed in design coordinates
 * on the one Panel and bound to its parameter by an attachment, which stays null when the
 * parameter is missing. A 33 ms timer then keeps the controls current. designWidth and columnX are
 * settled first, since every bound derives from them. Panel::paint rebuilds its PanelBody from the
 * owner's size and spec on each paint.
 */
#include "pedal/Editor.h"

#include "pedal/PresetControls.h"
#include "ui/PanelScaling.h"
#include "ui/QueuedInput.h"

#include <algorithm>
#include <cmath>

namespace pedal
{
namespace
{

using Attachments = juce::AudioProcessorValueTreeState;

constexpr int bigKnobTop = 113;
constexpr int bigKnobWidth = 90;
constexpr int bigKnobHeight = 110;
constexpr float bigKnobScale = 1.35f;
constexpr int smallKnobTop = 268;
constexpr int smallKnobPitch = 90;
constexpr int smallKnobHeight = 104;
constexpr int columnTop = 290;
constexpr int columnWidth = 170;

juce::String text (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

// An attachment for `id`, or null when the state has no such parameter.
template <typename Attachment, typename Control>
std::unique_ptr<Attachment> attach (juce::AudioProcessorValueTreeState& state, const char* id, Control& control)
{
    // A null id or an unknown parameter leaves the control unbound and the returned pointer empty.
    if (id == nullptr || state.getParameter (id) == nullptr)
        return nullptr;

    return std::make_unique<Attachment> (state, id, control);
}

} // namespace

//==============================================================================
Editor::Panel::Panel (Editor& e) : owner (e) {}

Editor::Panel::~Panel() = default;

void Editor::Panel::paint (juce::Graphics& g)
{
    const auto& s = owner.spec;

    PanelBody body;
    body.designWidth = owner.designWidth;
    body.designHeight = owner.designHeight;
    body.pores = poresFor (owner.designWidth, owner.designHeight);
    body.title = s.title;
    body.subtitle = s.subtitle;

    if (owner.hasRightColumn())
    {
        body.caption = s.sectionLabel;
        // The caption sits just above the column top at 290 and is 142 wide, so it stops short of
        // the meter lamp at columnX + 152.
        body.captionArea = { (float) owner.columnX, 266.0f, 142.0f, 14.0f };
    }

    cachedBody.paint (g, body, getWidth(), getHeight());
}

//==============================================================================
Editor::Editor (Processor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      spec (p.spec)
{
    // Set before any child is added, so every control inherits it; the destructor clears it again
    // before lnf is destroyed.
    setLookAndFeel (&lnf);
    vellui::applyEditorStyling (lnf);

    const int smallCount = (int) spec.smallKnobs.size();
    // With five small knobs and a right column, 90 × 5 + 240 = 690 beats the 590 floor; adding 50
    // gives 740, and columnX becomes 520. Three knobs and no column give 320, so the floor wins
    // and the width is 640.
    designWidth = std::max (590, smallKnobPitch * smallCount + (hasRightColumn() ? 240 : 50)) + 50;
    columnX = designWidth - 220;
    const int W = designWidth;
    const int H = designHeight;

    addAndMakeVisible (panel);

    // Big knobs: centred in four equal columns across the face, drawn larger.
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = addKnob (spec.bigKnobs[(size_t) i]);
        // The face from 30 to W − 30 is split into four columns of (W − 60) / 4: for W 740 the
        // centres are 115, 285, 455 and 625.
        const int cx = juce::roundToInt ((float) (W - 60) * ((float) i + 0.5f) * 0.25f + 30.0f);
        knob.setBounds (cx - bigKnobWidth / 2, bigKnobTop, bigKnobWidth, bigKnobHeight);
        // Scaled about the knob's own centre, so it grows by 1.35 in place while its bounds stay
        // 90 × 110.
        knob.setTransform (juce::AffineTransform::scale (bigKnobScale, bigKnobScale, (float) cx,
                                                         (float) (bigKnobTop + bigKnobHeight / 2)));
    }

    for (int i = 0; i < smallCount; ++i)
    {
        const auto& def = spec.smallKnobs[(size_t) i];
        const int w = def.scale == vellui::KnobScale::stepped ? 104 : 80;
        // Wider stepped knobs keep the same centre, 95 + 90 i: a plain knob at i 0 spans 55 … 135.
        addKnob (def).setBounds (95 + smallKnobPitch * i - w / 2, smallKnobTop, w, smallKnobHeight);
    }

    if (spec.comboParamId != nullptr)
    {
        vellui::applyComboBoxStyling (combo);

        // Item ids start at 1 because a ComboBox uses 0 for no selection; a parameter that is not
        // a choice leaves the box empty.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter (spec.comboParamId)))
            for (int i = 0; i < choice->choices.size(); ++i)
                combo.addItem (choice->choices[i], i + 1);

        comboAttachment = attach<Attachments::ComboBoxAttachment> (p.apvts, spec.comboParamId, combo);

        if (spec.comboTooltip != nullptr)
            combo.setTooltip (text (spec.comboTooltip));

        panel.addAndMakeVisible (combo);
        combo.setBounds (columnX, columnTop, columnWidth, 26);
    }

    const int toggleCount = (int) spec.toggles.size();
    // Two toggles of 82 plus the 6 gap fill the 170 column exactly; a single toggle takes the
    // whole width.
    const int toggleWidth = toggleCount == 1 ? columnWidth : 82;
    const int toggleTop = spec.comboParamId != nullptr ? 328 : columnTop;

    for (int i = 0; i < toggleCount; ++i)
    {
        const auto& [id, label] = spec.toggles[(size_t) i];
        auto* button = toggleButtons.add (new juce::TextButton (text (label)));
        button->setClickingTogglesState (true);
        // release() hands the attachment to the OwnedArray; a missing parameter adds a null entry,
        // so the array stays parallel to toggleButtons.
        toggleAttachments.add (attach<Attachments::ButtonAttachment> (p.apvts, id, *button).release());
        panel.addAndMakeVisible (button);
        button->setBounds (columnX + i * (toggleWidth + 6), toggleTop, toggleWidth, 30);
    }

    if (hasRightColumn())
    {
        panel.addAndMakeVisible (meterLight);
        meterLight.setBounds (columnX + 152, 262, 20, 20);
    }

    vellui::applyComboBoxStyling (presetBox);
    fillPresetBox (presetBox, p);
    presetBox.onChange = [this] {
        if (const int id = presetBox.getSelectedId(); id > 0)
            processorRef.setCurrentProgram (id - 1);
    };
    prevButton.onClick = [this] { stepProgram (false); };
    nextButton.onClick = [this] { stepProgram (true); };
    panel.addAndMakeVisible (presetBox);
    panel.addAndMakeVisible (prevButton);
    panel.addAndMakeVisible (nextButton);
    prevButton.setBounds (W - 260, 46, 28, 28);
    presetBox.setBounds (W - 228, 47, 150, 26);
    nextButton.setBounds (W - 74, 46, 28, 28);

    bypassAttachment = attach<Attachments::ButtonAttachment> (p.apvts, "bypass", footswitch);
    footswitch.setTooltip ("Bypass");
    panel.addAndMakeVisible (footswitch);
    footswitch.setBounds (W / 2 - 34, 394, 68, 68);

    panel.addAndMakeVisible (statusLight);
    statusLight.setBounds (W / 2 - 170, 378, 100, 100);

    resolveDimRules();
    bypassValue = p.apvts.getRawParameterValue ("bypass");

    vellui::makeResizable (*this, sizeLimits, W, H);

    // Called once directly so the first frame shows the current state rather than waiting 33 ms.
    timerCallback();
    startTimer (33);
}

Editor::~Editor()
{
    setLookAndFeel (nullptr);
}

bool Editor::hasRightColumn() const noexcept
{
    return spec.comboParamId != nullptr || ! spec.toggles.empty();
}

vellui::Knob& Editor::addKnob (const KnobDef& def)
{
    auto* knob = knobs.add (new vellui::Knob (processorRef.apvts, text (def.id), text (def.label),
                                              def.scale, def.choices));
    // Added in step with knobs, so an index found in knobIds addresses the same knob;
    // resolveDimRules relies on this.
    knobIds.add (text (def.id));

    if (def.tooltip != nullptr)
        knob->slider.setTooltip (text (def.tooltip));

    panel.addAndMakeVisible (knob);
    return *knob;
}

void Editor::resolveDimRules()
{
    for (const auto& dim : spec.dims)
    {
        if (dim.knobId == nullptr || dim.paramId == nullptr)
            continue;

        const int index = knobIds.indexOf (text (dim.knobId));
        const auto* value = processorRef.apvts.getRawParameterValue (dim.paramId);

        // A rule on a knob or a parameter that does not exist is skipped.
        if (index < 0 || index >= knobs.size() || value == nullptr)
            continue;

        auto* knob = knobs[index];
        dimRules.erase (std::remove_if (dimRules.begin(), dimRules.end(),
                                        [knob] (const DimRule& r) { return r.knob == knob; }),
                        dimRules.end());
        dimRules.push_back ({ knob, value, dim.value, dim.dimWhenEqual });
    }
}

void Editor::stepProgram (bool forward)
{
    const int count = processorRef.getNumPrograms();

    if (count <= 0)
        return;

    const long long current = processorRef.getCurrentProgram();
    // Stepping back adds count − 1 rather than subtracting 1, so the value stays non-negative:
    // from 0 of 5 it gives 4. long long keeps the sum from overflowing.
    processorRef.setCurrentProgram (wrapProgram (forward ? current + 1 : current + count - 1, count));
}

void Editor::paint (juce::Graphics&) {}

void Editor::resized()
{
    vellui::fitPanel (panel, *this, designWidth, designHeight);
}

void Editor::timerCallback()
{
    vellui::handleQueuedInput();
    showCurrentProgram (presetBox, processorRef);

    for (const auto& rule : dimRules)
    {
        // The parameter is rounded before comparing, so a choice stored as 2.0 matches 2.
        const bool equal = juce::roundToInt (rule.value->load()) == rule.match;
        // Dims when the comparison's outcome equals dimWhenEqual: with dimWhenEqual false, the
        // knob dims whenever the value differs.
        rule.knob->setAlpha (equal == rule.dimWhenEqual ? 0.45f : 1.0f);
    }

    // Bypass at or above 0.5 turns both lamps off; the meter reading is clamped to 0 … 1 before it
    // lights the small lamp.
    const bool engaged = bypassValue == nullptr || bypassValue->load() < 0.5f;
    statusLight.show (engaged ? 1.0f : 0.0f);
    meterLight.show (engaged ? juce::jlimit (0.0f, 1.0f, processorRef.meter.load()) : 0.0f);
}

} // namespace pedal
