#pragma once

// The panel of Vellmark Pulse: twenty knobs in two rows, the seed buttons, the
// melody display and the tile that drags the melody out as a MIDI clip. The
// design is 1100 × 548 pixels and is scaled as a whole to the window.

#include "pulse/MelodyView.h"
#include "pulse/PulseProcessor.h"

#include "ui/Knob.h"
#include "ui/LookAndFeel.h"
#include "ui/PanelScaling.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PulseEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1100;
    static constexpr int designHeight = 548;

    explicit PulseEditor (PulseProcessor&);
    ~PulseEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Every 33 ms: repaints the display when what it shows has changed.
    void timerCallback() override;

    // The unit's face: wooden body, screws, title and section titles. The
    // parent of every control.
    class Panel : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    // The piano roll of the current melody with its caption and chord row.
    class Display : public juce::Component
    {
    public:
        explicit Display (PulseProcessor&);

        void paint (juce::Graphics&) override;

        // Reads what the processor publishes; true when it differs from
        // what was last painted over the whole display.
        bool hasChanged() const;

    private:
        pulse::DisplayState snapshot() const;
        void updateTexts (const pulse::DisplayState&);

        PulseProcessor& processorRef;
        pulse::DisplayState shown;           // as last painted whole
        bool painted = false;                // `shown` holds a whole paint
        pulse::DisplayState texts;           // what the texts below say
        juce::String caption, chordRow;
        bool hasTexts = false;
        const juce::Font labelFont, textFont;
    };

    // The tile the melody is dragged from as a MIDI clip. The clip length in
    // bars is the int property "bars" (4 when missing).
    class DragMidi : public juce::Component
    {
    public:
        explicit DragMidi (PulseProcessor&);

        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool isDragging() const noexcept { return dragging; }

        // Hands the files to the desktop's drag and drop and calls `finished`
        // when the drop is over. Returns false when no drag started.
        using DragStarter = std::function<bool (const juce::StringArray& files, std::function<void()> finished)>;
        DragStarter startExternalDrag;

        // What the desktop is handed for a file: its path, or on Linux its
        // percent-encoded file URI (JUCE passes a plain path on unencoded).
        static juce::String dragNameFor (const juce::File&);

    private:
        PulseProcessor& processorRef;
        bool dragging = false;
        bool pressUsed = false; // this press has exported already (or tried to)
    };

private:
    PulseProcessor& processorRef;
    // The window's size limits; the editor's corner and JUCE's window hold
    // on to them, so they go last.
    vellui::PanelConstrainer sizeLimits { *this };
    vellui::LookAndFeel lnf;
    Panel panel;
    Display display;
    DragMidi dragMidi;
    juce::TextButton prevSeed, newMelody, nextSeed;
    juce::ComboBox barsBox;
    juce::OwnedArray<vellui::Knob> knobs;
    juce::TooltipWindow tooltipWindow { this, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulseEditor)
};
