#pragma once

// The panel of Vellmark Drums: a wooden drum machine with the 8 x 16 step
// grid, the five knobs of the selected voice, four master knobs, the pattern
// box, SEQUENCER and CLEAR. Laid out at 1200 x 600 and scaled as a whole to
// the window.

#include "drums/DrumProcessor.h"
#include "ui/CachedDrawing.h"
#include "ui/Knob.h"
#include "ui/LookAndFeel.h"
#include "ui/PanelScaling.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class DrumEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1200;
    static constexpr int designHeight = 600;

    explicit DrumEditor (DrumProcessor&);
    ~DrumEditor() override;

    void paint (juce::Graphics&) override {} // the panel covers the editor
    void resized() override;

    // Shows the knobs of `voice` (0..7) and marks its name plate.
    void selectVoice (int voice);

    // Every 33 ms: lamps, playing column, cells changed elsewhere and the
    // pattern box follow the processor.
    void timerCallback() override;

    // The background: wood, screws, lettering. Parent of every control.
    class Panel : public juce::Component
    {
    public:
        explicit Panel (DrumEditor& editor) : owner (editor) {}
        ~Panel() override;

        void paint (juce::Graphics&) override;

        // Repaints the "VOICE  ..." title over the voice knobs.
        void repaintVoiceTitle();

        // Everything but the voice title, the grid's shadows included, kept
        // at the window's pixel size: a repaint copies it, a resize draws it
        // again.
        vellui::CachedDrawing body { *this };

    private:
        DrumEditor& owner;
    };

    // The pattern editor: per voice a name plate (select and audition) and
    // sixteen cells cycling off, on, accent; dragging paints the value chosen
    // at the press.
    class Grid : public juce::Component
    {
    public:
        explicit Grid (DrumEditor& editor);
        ~Grid() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        // Repaints what differs from what was last shown: cells, the playing
        // column, lamps. Allocates nothing.
        void refresh();

        // Repaints the name plate of `row`.
        void repaintPlate (int row);

        // The drop shadows of the plates and cells, which never change: the
        // panel keeps them with its own drawing, under the grid.
        void paintShadows (juce::Graphics&) const;

    private:
        DrumEditor& owner;
        int paintValue = -1; // value the current drag stroke writes; -1: no stroke
        int lastRow = -1;    // the cell the stroke wrote last
        int lastStep = -1;

        // What the grid was last asked to show.
        std::uint8_t shownCells[drums::numVoices][drums::numSteps] {};
        int shownStep = -1;
        juce::uint32 shownLamps[drums::numVoices] {};

        // Drop shadows of a name plate and of a cell, blurred once.
        juce::Image plateShadow, cellShadow;

        void writeCell (int row, int step, int value);
        void repaintCell (int row, int step);
        void repaintColumn (int step);
        void repaintLamp (int row);
        void paintPlate (juce::Graphics&, int row, bool selected, float activity);
        void paintCell (juce::Graphics&, int row, int step, int value, bool playing);
    };

    DrumProcessor& processorRef;
    // The window's size limits; the editor's corner and JUCE's window hold
    // on to them, so they go last.
    vellui::PanelConstrainer sizeLimits { *this };
    vellui::LookAndFeel lnf;
    Panel panel { *this };
    Grid grid { *this };
    juce::OwnedArray<vellui::Knob> voiceKnobs;
    juce::OwnedArray<vellui::Knob> masterKnobs;
    juce::ComboBox patternBox;
    juce::TextButton sequencerButton { "SEQUENCER" };
    juce::TextButton clearButton { "CLEAR" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> sequencerAttachment;
    int selectedVoice = 0;
    juce::TooltipWindow tooltipWindow { this, 700 };

private:
    void patternChosen();
    void clearPattern();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumEditor)
};
