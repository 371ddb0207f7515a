#pragma once

// The panel of Vellmark Echo: Time, Repeats, Tone and Mix; the small Mode,
// Wow, Width and Output knobs; the sync box with TAP, HOLD and the echo lamp;
// the presets with their arrows; the footswitch and the status lamp. All
// controls sit on one 640 × 500 panel that is scaled as a whole to the
// window.

#include "pedal/Footswitch.h"
#include "pedal/Light.h"
#include "pedal/PanelBody.h"
#include "ui/Knob.h"
#include "ui/LookAndFeel.h"
#include "ui/PanelScaling.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EchoProcessor;

class EchoEditor : public juce::AudioProcessorEditor,
                   public juce::Timer
{
public:
    // The pedal drawn behind the controls.
    class Panel : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        pedal::CachedPanelBody body { *this }; // lamps and knobs repaint over a copy
    };

    using Footswitch = pedal::Footswitch;
    using Light = pedal::Light;

    static constexpr int designWidth = 640;
    static constexpr int designHeight = 500;

    explicit EchoEditor (EchoProcessor& processor);
    ~EchoEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // Every 33 ms: the preset box follows the current program, the Time knob
    // dims while the delay follows the tempo, the lamps follow the bypass and
    // the echo flash, and the flash fades.
    void timerCallback() override;

    // One tap of TAP at `nowMs`: two taps or more free the delay and set
    // Time to their mean interval. The button passes the system clock.
    void tapped (double nowMs);

    // The controls, reached by the tests. Attachments come after the
    // controls they bind, so they go first.
    EchoProcessor& processorRef;
    // The window's size limits; the editor's corner and JUCE's window hold
    // on to them, so they go last.
    vellui::PanelConstrainer sizeLimits { *this };
    vellui::LookAndFeel lnf;
    Panel panel;
    juce::OwnedArray<vellui::Knob> knobs;
    vellui::Knob* timeKnob = nullptr;
    juce::ComboBox syncBox;
    juce::ComboBox presetBox;
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton tapButton { "TAP" };
    juce::TextButton holdButton { "HOLD" };
    Footswitch footswitch;
    Light statusLight { true };
    Light echoLight { false };
    juce::TooltipWindow tooltipWindow { this, 700 };

    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> syncAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> holdAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

private:
    void addKnobs();
    void addSyncControls();
    void addPresetControls();
    void addFootswitchRow();
    void place (juce::Component& control, juce::Rectangle<int> bounds); // on the panel, visible

    void timeDragStarted();
    void stepProgram (int step);

    float rawValue (const char* parameterId) const;
    void setNormalised (const char* parameterId, float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EchoEditor)
};
