#pragma once

// The panel of every pedal built on the framework, laid out from the pedal's
// description: four big knobs, the row of small knobs, the choice box and
// toggles in the right-hand column, the preset box with its arrows, the
// footswitch bound to "bypass", the status lamp and the meter lamp. Every
// control sits on one panel drawn at the design size and scaled as a whole
// to the window. A 33 ms timer keeps the preset box, the knob dimming and
// the lamps in step with the processor.

#include "pedal/Footswitch.h"
#include "pedal/Light.h"
#include "pedal/PanelBody.h"
#include "pedal/Pedal.h"
#include "ui/Knob.h"
#include "ui/LookAndFeel.h"
#include "ui/PanelScaling.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace pedal
{

class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    using Footswitch = pedal::Footswitch;
    using Light = pedal::Light;

    // The enclosure, face and lettering; parent of every control.
    class Panel : public juce::Component
    {
    public:
        explicit Panel (Editor& owner);
        ~Panel() override;

        void paint (juce::Graphics& g) override;

        CachedPanelBody cachedBody { *this };

    private:
        Editor& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
    };

    explicit Editor (Processor& p);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Brings the preset box, the dimmed knobs and the lamps up to date; runs
    // every 33 ms.
    void timerCallback() override;

    Processor& processorRef;
    const Spec& spec;
    int designWidth = 640;
    int designHeight = 500;
    int columnX = 0;

    // The window's size limits; the editor's corner and JUCE's window hold
    // on to them, so they go last.
    vellui::PanelConstrainer sizeLimits { *this };
    // Declared before every component it draws, so it goes last.
    vellui::LookAndFeel lnf;
    Panel panel { *this };
    juce::OwnedArray<vellui::Knob> knobs;  // the big knobs, then the small ones
    juce::StringArray knobIds;             // parallel to knobs
    juce::ComboBox combo;
    juce::ComboBox presetBox;
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::OwnedArray<juce::TextButton> toggleButtons;
    Footswitch footswitch;
    // The attachments follow every control they bind, so they go first. An
    // attachment is null where its parameter does not exist.
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> toggleAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    Light statusLight { true };
    Light meterLight { false };
    juce::TooltipWindow tooltipWindow { this, 700 };

private:
    // A dim rule whose knob and parameter were found. Only the last rule of
    // each knob is kept: it is the one that decides.
    struct DimRule
    {
        vellui::Knob* knob;
        const std::atomic<float>* value;
        int match;
        bool dimWhenEqual;
    };

    std::vector<DimRule> dimRules;
    const std::atomic<float>* bypassValue = nullptr; // null: no "bypass", always engaged

    bool hasRightColumn() const noexcept;
    vellui::Knob& addKnob (const KnobDef& def);
    void resolveDimRules();
    void stepProgram (bool forward);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

} // namespace pedal
