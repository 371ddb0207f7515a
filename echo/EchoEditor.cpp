/*
 * Builds the pedal's editor. The constructor places the knobs, the sync, preset and footswitch
 * controls on the panel in 640 × 500 design coordinates and binds them to the processor's
 * parameter tree. A 33 ms timer then keeps the lamps, the Time dimming and the preset box in step
 * with that tree and with the processor's echo flash. Parameters are read as raw values and
 * written as normalised values that notify the host. Dragging Time or tapping a tempo switches
 * sync back to Free.
 */
#include "echo/EchoEditor.h"

#include "echo/EchoFlash.h"
#include "echo/EchoProcessor.h"
#include "echo/TapTempo.h"
#include "pedal/PresetControls.h"
#include "ui/PanelScaling.h"
#include "ui/QueuedInput.h"

namespace
{
using Scale = vellui::Knob::Scale;

// One knob on the panel. The bounds are in design coordinates, and addKnobs relies on the table
// listing Time first.
struct KnobRow
{
    const char* id;
    const char* label;
    Scale scale;
    juce::Rectangle<int> bounds;
    bool large;              // drawn 1.35 times larger about its centre
    const char* tooltip;     // nullptr: none
};

// In stacking order; the Time knob comes first.
const KnobRow kKnobs[] {
    { "time", "Time", Scale::minMax, { 80, 113, 90, 110 }, true,
      "Delay time in ms. Dimmed while Sync follows the song tempo; turning it switches Sync to Free." },
    { "feedback", "Repeats", Scale::zeroToTen, { 210, 113, 90, 110 }, true,
      "Feedback. Past 10 the echoes grow on their own: turn Time for siren sweeps." },
    { "tone", "Tone", Scale::zeroToTen, { 340, 113, 90, 110 }, true, nullptr },
    { "mix", "Mix", Scale::zeroToTen, { 470, 113, 90, 110 }, true, nullptr },
    { "mode", "Mode", Scale::stepped, { 40, 268, 104, 104 }, false, nullptr },
    { "wow", "Wow", Scale::zeroToTen, { 160, 268, 80, 104 }, false, nullptr },
    { "width", "Width", Scale::zeroToTen, { 250, 268, 80, 104 }, false, nullptr },
    { "output", "Output", Scale::minMax, { 340, 268, 80, 104 }, false, nullptr },
};

// The legend of the Mode knob, one short name per mode.
const char* const kModeLegend[] { "ANLG", "TAPE", "CLEAN", "PING" };

constexpr float largeKnobScale = 1.35f;
constexpr float dimmedAlpha = 0.5f;
constexpr int timerMs = 33;
} // namespace

EchoEditor::EchoEditor (EchoProcessor& processor)
    : juce::AudioProcessorEditor (processor),
      processorRef (processor)
{
    setLookAndFeel (&lnf);
    vellui::applyEditorStyling (lnf);
    addAndMakeVisible (panel);

    addKnobs();
    addSyncControls();
    addPresetControls();
    addFootswitchRow();

    vellui::makeResizable (*this, sizeLimits, designWidth, designHeight);

    // One tick runs before the timer starts, so the first frame already shows the lamps, the
    // dimmed Time knob and the current preset instead of waiting 33 ms.
    timerCallback();
    startTimer (timerMs);
}

EchoEditor::~EchoEditor()
{
    // Detaches the look-and-feel before the lnf member is destroyed, so the editor no longer
    // refers to it.
    setLookAndFeel (nullptr);
}

void EchoEditor::addKnobs()
{
    for (const auto& row : kKnobs)
    {
        // Only the stepped Mode knob gets the four-name legend; every other knob gets an empty
        // list.
        const auto legend = row.scale == Scale::stepped ? juce::StringArray (kModeLegend) : juce::StringArray();
        auto* knob = knobs.add (new vellui::Knob (processorRef.apvts, row.id, row.label, row.scale, legend));

        if (row.tooltip != nullptr)
            knob->slider.setTooltip (row.tooltip);

        place (*knob, row.bounds);

        // The transform scales about the centre of the design bounds, so a large knob grows in
        // place. For Time's { 80, 113, 90, 110 } that centre is (125, 168).
        if (row.large)
            knob->setTransform (juce::AffineTransform::scale (largeKnobScale, largeKnobScale,
                                                              (float) row.bounds.getCentreX(),
                                                              (float) row.bounds.getCentreY()));
    }

    // Relies on kKnobs listing Time first. The drag hook lets timeDragStarted switch sync back to
    // Free.
    timeKnob = knobs.getFirst();
    timeKnob->slider.onDragStart = [this] { timeDragStarted(); };
}

void EchoEditor::addSyncControls()
{
    vellui::applyComboBoxStyling (syncBox);
    syncBox.addItemList (EchoProcessor::syncNames(), 1);
    syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processorRef.apvts, "sync", syncBox);
    syncBox.setTooltip ("Free: Time knob sets the delay. A note value: the delay follows the song tempo.");
    place (syncBox, { 432, 290, 158, 26 });

    tapButton.onClick = [this] { tapped (juce::Time::getMillisecondCounterHiRes()); };
    tapButton.setTooltip ("Tap twice or more in time to set the delay.");
    place (tapButton, { 432, 328, 76, 30 });

    holdButton.setClickingTogglesState (true);
    holdAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processorRef.apvts, "hold", holdButton);
    holdButton.setTooltip ("Loops the echoes you hear now, forever. New input is not recorded.");
    place (holdButton, { 514, 328, 76, 30 });

    place (echoLight, { 572, 262, 20, 20 });
}

void EchoEditor::addPresetControls()
{
    vellui::applyComboBoxStyling (presetBox);
    pedal::fillPresetBox (presetBox, processorRef);
    presetBox.onChange = [this] {
        // ComboBox ids start at 1 and 0 means nothing is selected, so id n picks program n − 1 and
        // an empty selection changes nothing.
        if (const int id = presetBox.getSelectedId(); id >= 1)
            processorRef.setCurrentProgram (id - 1);
    };
    prevButton.onClick = [this] { stepProgram (-1); };
    nextButton.onClick = [this] { stepProgram (1); };

    place (presetBox, { 430, 47, 132, 26 });
    place (prevButton, { 398, 46, 28, 28 });
    place (nextButton, { 566, 46, 28, 28 });
}

void EchoEditor::addFootswitchRow()
{
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processorRef.apvts, "bypass", footswitch);
    footswitch.setTooltip ("Bypass. Echoes already playing ring out.");
    place (footswitch, { 286, 394, 68, 68 });

    place (statusLight, { 150, 378, 100, 100 });
}

void EchoEditor::resized()
{
    vellui::fitPanel (panel, *this, designWidth, designHeight);
}

// Raw values are plain values. The sync choice's raw value is its index, so any note value (index
// 1 or more) dims Time. Bypass reads 1 when on.
void EchoEditor::timerCallback()
{
    vellui::handleQueuedInput();
    pedal::showCurrentProgram (presetBox, processorRef);

    // A note value in "sync" sets the delay; the Time knob then only waits.
    timeKnob->setAlpha (rawValue ("sync") >= 0.5f ? dimmedAlpha : 1.0f);

    const bool engaged = rawValue ("bypass") < 0.5f;
    statusLight.show (engaged ? 1.0f : 0.0f);

    // The flash is read once, and that same reading is both shown and passed to decayFlash. A
    // flash the audio thread stores after the read therefore survives the fade. While bypassed the
    // lamp shows 0, but the flash still decays.
    const float flash = processorRef.echoFlash.load();
    echoLight.show (engaged ? flash : 0.0f);
    vellmark::echo::decayFlash (processorRef.echoFlash, flash);
}

// A raw sync above 0.5 means a note value is chosen. Normalised 0 is index 0, Free, so the drag
// that follows moves the delay.
void EchoEditor::timeDragStarted()
{
    // Turning Time while synced would do nothing: it frees the delay instead.
    if (rawValue ("sync") > 0.5f)
        setNormalised ("sync", 0.0f);
}

void EchoEditor::tapped (double nowMs)
{
    if (const auto timeMs = vellmark::echo::tapTempo (processorRef.tapTimes, nowMs))
    {
        // Sync goes to Free before Time is set, so the tapped time is the one used. convertTo0to1
        // maps the milliseconds through the skewed range, e.g. 400 ms to about 0.5.
        setNormalised ("sync", 0.0f);
        setNormalised ("time", processorRef.apvts.getParameter ("time")->convertTo0to1 (*timeMs));
    }
}

void EchoEditor::stepProgram (int step)
{
    // Count is added so the sum stays non-negative: with 8 programs, current 0 and step −1,
    // wrapProgram receives 7.
    const int count = processorRef.getNumPrograms();
    const long long current = processorRef.getCurrentProgram();
    processorRef.setCurrentProgram (pedal::wrapProgram (count + current + step, count));
}

void EchoEditor::place (juce::Component& control, juce::Rectangle<int> bounds)
{
    panel.addAndMakeVisible (control);
    control.setBounds (bounds);
}

float EchoEditor::rawValue (const char* parameterId) const
{
    // Returns the plain value, not the normalised one: a choice gives its index, a bool 0 or 1.
    return processorRef.apvts.getRawParameterValue (parameterId)->load();
}

void EchoEditor::setNormalised (const char* parameterId, float value)
{
    // Expects a 0 … 1 normalised value and notifies the host and the parameter's listeners,
    // attachments included.
    processorRef.apvts.getParameter (parameterId)->setValueNotifyingHost (value);
}
