/*
 * Paints the editor's piano-roll display. snapshot copies the pattern the processor publishes
 * under its spin lock and reads the play position and settings. paint draws from one snapshot and
 * records it as shown only when it covered the whole display; hasChanged compares a fresh snapshot
 * with that record, so the editor's timer repaints only on a change. updateTexts rebuilds the two
 * strings only when their inputs differ.
 */
#include "pulse/PulseEditor.h"

#include "ui/Colours.h"
#include "ui/Font.h"

#include <algorithm>

namespace
{
namespace colours = vellui::colours;

const juce::Colour screen { 0xff0b0a09 };

juce::Colour withAlpha (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

// The grid inside the screen, in the display's pixels.
constexpr float gridLeft = 42.0f;
constexpr float gridTop = 12.0f;
} // namespace

PulseEditor::Display::Display (PulseProcessor& p)
    : processorRef (p),
      labelFont (vellui::font (9.0f, true, 0.0f)),
      textFont (vellui::font (10.0f, true, 0.12f))
{
}

pulse::DisplayState PulseEditor::Display::snapshot() const
{
    pulse::DisplayState state;

    // The audio thread only tries this lock, so holding it for one copy
    // never keeps it waiting.
    {
        const juce::SpinLock::ScopedLockType lock (processorRef.uiLock);
        state.pattern = processorRef.uiPattern;
    }

    // These are separate atomic reads taken after the lock is released, not together with the
    // pattern copy.
    state.playingStep = processorRef.uiStep.load();
    state.chord = processorRef.uiChord.load();
    state.playing = processorRef.uiPlaying.load();

    const auto settings = processorRef.playSettings();
    state.rootNote = settings.rootNote;
    state.scale = settings.scale;
    state.progression = settings.progression;
    state.gate = settings.gate;
    state.seed = processorRef.genParams().seed;
    return state;
}

bool PulseEditor::Display::hasChanged() const
{
    // Until the first whole paint this is true without reading; after that each call takes a full
    // snapshot, lock included.
    return ! painted || snapshot() != shown;
}

void PulseEditor::Display::updateTexts (const pulse::DisplayState& state)
{
    // The texts are built again only when what they say has changed.
    if (! hasTexts || state.rootNote != texts.rootNote || state.scale != texts.scale
        || state.progression != texts.progression || state.seed != texts.seed)
        caption = pulse::captionText (state.rootNote, state.scale, state.progression, state.seed);

    if (! hasTexts || state.progression != texts.progression || state.playing != texts.playing
        || state.chord != texts.chord)
        chordRow = "CHORDS  " + pulse::chordRowText (state.progression, state.playing, state.chord);

    texts = state;
    hasTexts = true;
}

void PulseEditor::Display::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    g.setColour (screen);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    g.setColour (juce::Colours::black);
    // The half-pixel inset keeps the 1.5-pixel outline inside the bounds; the max calls keep the
    // size from going negative on a tiny component.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 6.0f, 1.5f);

    const auto state = snapshot();
    updateTexts (state);

    // An expose of part of the display leaves the rest as it was: only a
    // paint of the whole counts as shown, so the timer still repaints the
    // rest when the state moved on.
    if (g.getClipBounds().contains (getLocalBounds()))
    {
        shown = state;
        painted = true;
    }

    const auto roll = pulse::pianoRoll (state);
    const int n = roll.columns;
    // Margins are 42 pixels on the left for the note labels, 14 on the right, 12 above and 30
    // below for the text row. At the 1008 × 190 layout the grid is 952 × 148 with its bottom at
    // 160.
    const float gridW = std::max (0.0f, w - 56.0f);
    const float gridH = std::max (0.0f, h - 42.0f);
    const float bottom = gridTop + gridH;
    // columns is at least 1 and rows at least 5, so neither division is by zero; 16 steps give
    // 59.5-pixel columns.
    const float stepW = gridW / (float) n;
    const float rowH = gridH / (float) roll.rows();
    // Rows count up from the grid's bottom: lowNote fills the band just above `bottom`.
    const auto rowTop = [&] (int note) { return bottom - (float) (note - roll.lowNote + 1) * rowH; };

    // The root's octaves.
    g.setFont (labelFont);

    for (int k = roll.lowNote; k <= roll.highNote; ++k)
    {
        // The remainder is zero for every octave of the root, below it too, since −12 % 12 is 0.
        if ((k - state.rootNote) % 12 != 0)
            continue;

        const float y = rowTop (k);
        g.setColour (withAlpha (colours::amber, 0x0f));
        g.fillRect (gridLeft, y, gridW, rowH);
        g.setColour (colours::creamDim);
        g.drawText (pulse::noteLabel (k), juce::Rectangle<float> (4.0f, y + rowH / 2.0f - 6.0f, 34.0f, 12.0f),
                    juce::Justification::centredLeft, true);
    }

    // Step lines, brighter on every beat.
    if (bottom > gridTop)
    {
        for (int i = 0; i < n; ++i)
        {
            g.setColour (withAlpha (juce::Colours::white, i % 4 == 0 ? 0x17 : 0x09));
            g.drawVerticalLine ((int) (gridLeft + (float) i * stepW), gridTop, bottom);
        }
    }

    const int playingStep = state.playingStep;
    // The step is −1 when stopped and can lie past a pattern that just got shorter, so it is
    // range-checked before drawing.
    const bool stepLit = playingStep >= 0 && playingStep < n;

    if (stepLit)
    {
        g.setColour (withAlpha (colours::cream, 0x1a));
        g.fillRect (gridLeft + (float) playingStep * stepW, gridTop, stepW, gridH);
    }

    // The notes.
    for (int i = 0; i < n; ++i)
    {
        const int note = roll.notes[(size_t) i];

        if (note == pulse::PianoRoll::rest)
            continue;

        const auto& s = state.pattern.steps[(size_t) i];
        const bool current = stepLit && i == playingStep;
        const float x = gridLeft + (float) i * stepW + 1.5f;
        const float y = rowTop (note) + 1.0f;
        const float bh = std::max (rowH - 2.0f, 3.0f);
        const float bw = pulse::blockWidth (s, state.gate, stepW);

        // Alpha runs from 0.45 at velocity 0 to 1.0 at velocity 1; 0.15 gives about 0.53.
        g.setColour ((current ? colours::cream : colours::amber).withAlpha (s.velocity * 0.55f + 0.45f));
        g.fillRoundedRectangle (x, y, bw, bh, 2.0f);

        if (current)
        {
            g.setColour (withAlpha (colours::amber, 0x59));
            g.drawRoundedRectangle (x - 2.0f, y - 2.0f, bw + 4.0f, bh + 4.0f, 3.0f, 2.0f);
        }

        if (s.slide)
        {
            g.setColour (withAlpha (colours::cream, 0x99));
            // A short tick reaching 6 pixels past the block marks the slide.
            g.drawLine (x + bw - 2.0f, y + bh / 2.0f, x + bw + 4.0f, y + bh / 2.0f, 1.5f);
        }
    }

    // Caption and chord row.
    const float th = std::min (16.0f, std::max (h - 12.0f, 0.0f));
    // Both texts share one row up to 16 pixels high ending 6 pixels above the bottom; at height
    // 190 it spans 168 to 184, the caption at the left and the chord row at the right.
    const juce::Rectangle<float> textRow (14.0f, h - 12.0f + 6.0f - th, std::max (0.0f, w - 28.0f), th);

    g.setFont (textFont);
    g.setColour (withAlpha (colours::cream, 0xbf));
    g.drawText (caption, textRow, juce::Justification::centredLeft, true);
    g.setColour (colours::amber);
    g.drawText (chordRow, textRow, juce::Justification::centredRight, true);
}
