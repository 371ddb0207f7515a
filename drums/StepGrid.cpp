#include "drums/DrumEditor.h"

#include "drums/GridGeometry.h"
#include "ui/Colours.h"
#include "ui/Font.h"

namespace
{
using namespace drums::grid;

constexpr auto relaxed = std::memory_order_relaxed;

juce::Colour black (int alpha) { return juce::Colours::black.withAlpha ((juce::uint8) alpha); }
juce::Colour white (int alpha) { return juce::Colours::white.withAlpha ((juce::uint8) alpha); }

// Lamp colour for an activity level: a quarter of amber's brightness at 35 %
// opacity at rest, full amber when just hit.
juce::Colour lampColour (float activity)
{
    const float a = juce::jlimit (0.0f, 1.0f, activity);
    return vellui::colours::amber.withMultipliedBrightness (0.25f + 0.75f * a).withAlpha (0.35f + 0.65f * a);
}

// How far a plate's or a cell's shadow and glow reach beyond it.
constexpr float shadowReach = 8.0f;

juce::Rectangle<int> around (juce::Rectangle<float> r, float margin)
{
    return r.expanded (margin).getSmallestIntegerContainer();
}

// A rounded rectangle's drop shadow, blurred once and kept. Drawn at whole
// pixels it gives the same pixels as blurring it in place.
juce::Image renderShadow (juce::Rectangle<float> shape, float corner, juce::DropShadow shadow)
{
    juce::Path path;
    path.addRoundedRectangle (shape, corner);
    const auto area = around (shape + shadow.offset.toFloat(), (float) shadow.radius + 1.0f);

    juce::Image mask (juce::Image::SingleChannel, area.getRight(), area.getBottom(), true);
    juce::Graphics g (mask);
    shadow.colour = juce::Colours::white;
    shadow.drawForPath (g, path);
    return mask;
}

// Fills `mask` at (x, y) with `colour`. The clip is narrowed to the mask
// first: under a scaled transform JUCE turns the whole clip into an edge
// table and resamples the mask over all of it, so each shadow would cost as
// much as the whole area being painted.
void drawShadow (juce::Graphics& g, const juce::Image& mask, juce::Colour colour, int x, int y)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (mask.getBounds() + juce::Point<int> (x, y));
    g.setColour (colour);
    g.drawImageAt (mask, x, y, true);
}
} // namespace

DrumEditor::Grid::Grid (DrumEditor& editor)
    : owner (editor),
      plateShadow (renderShadow ({ shadowReach, shadowReach, 138.0f, 34.0f }, 4.0f, { black (0x99), 5, { 1, 2 } })),
      cellShadow (renderShadow ({ shadowReach, shadowReach, 52.0f, 30.0f }, 3.5f, { black (0xb2), 5, { 2, 2 } }))
{
    auto& p = owner.processorRef;

    for (int r = 0; r < drums::numVoices; ++r)
    {
        for (int s = 0; s < drums::numSteps; ++s)
            shownCells[r][s] = p.pattern[r][s].load (relaxed);

        shownLamps[r] = lampColour (p.voiceActivity[r].load()).getARGB();
    }

    shownStep = p.playingStep.load();
}

DrumEditor::Grid::~Grid() = default;

//==============================================================================
void DrumEditor::Grid::mouseDown (const juce::MouseEvent& e)
{
    paintValue = lastRow = lastStep = -1;

    if (const int row = plateAt (e.position); row >= 0)
    {
        // Select the voice and hear it once at the next block. No stroke.
        owner.selectVoice (row);
        owner.processorRef.auditionMask.fetch_or (1u << row);
        return;
    }

    if (const auto cell = cellAt (e.position); cell.isValid())
    {
        // A right-click clears; so does a ctrl-click, which arrives as a
        // plain left click with ctrl held on some systems.
        const bool clears = e.mods.isPopupMenu() || e.mods.isCtrlDown();
        const int current = owner.processorRef.pattern[cell.row][cell.step].load (relaxed);
        paintValue = clears ? 0 : (current + 1) % 3;
        writeCell (cell.row, cell.step, paintValue);
    }
}

void DrumEditor::Grid::mouseDrag (const juce::MouseEvent& e)
{
    if (paintValue < 0)
        return;

    if (const auto cell = cellAt (e.position); cell.isValid() && ! (cell == Cell { lastRow, lastStep }))
        writeCell (cell.row, cell.step, paintValue);
}

void DrumEditor::Grid::writeCell (int row, int step, int value)
{
    owner.processorRef.pattern[row][step].store ((std::uint8_t) value, relaxed);
    lastRow = row;
    lastStep = step;
    shownCells[row][step] = (std::uint8_t) value;
    repaintCell (row, step);
}

//==============================================================================
void DrumEditor::Grid::refresh()
{
    auto& p = owner.processorRef;

    for (int r = 0; r < drums::numVoices; ++r)
        for (int s = 0; s < drums::numSteps; ++s)
            if (const auto v = p.pattern[r][s].load (relaxed); v != shownCells[r][s])
            {
                shownCells[r][s] = v;
                repaintCell (r, s);
            }

    if (const int step = p.playingStep.load(); step != shownStep)
    {
        repaintColumn (shownStep);
        repaintColumn (step);
        shownStep = step;
    }

    for (int r = 0; r < drums::numVoices; ++r)
        if (const auto lamp = lampColour (p.voiceActivity[r].load()).getARGB(); lamp != shownLamps[r])
        {
            shownLamps[r] = lamp;
            repaintLamp (r);
        }
}

void DrumEditor::Grid::repaintPlate (int row)
{
    if (row >= 0 && row < drums::numVoices)
        repaint (around (plateBounds (row), 2.0f));
}

void DrumEditor::Grid::repaintCell (int row, int step)
{
    // The glow comes and goes with the value; the shadow stays.
    repaint (around (glowBounds (row, step), 1.0f));
}

void DrumEditor::Grid::repaintColumn (int step)
{
    if (step < 0 || step >= drums::numSteps)
        return;

    // The column's cell bodies down to its step number.
    const auto top = cellBounds (0, step);
    repaint (around (top.withBottom (stepNumberBounds (step).getBottom()), 1.0f));
}

void DrumEditor::Grid::repaintLamp (int row)
{
    repaint (around (lampBounds (row), 1.0f));
}

//==============================================================================
void DrumEditor::Grid::paint (juce::Graphics& g)
{
    auto& p = owner.processorRef;
    const int playing = p.playingStep.load();

    // Only what the clip holds is drawn: the timer repaints a lamp, a column
    // or a cell at a time.
    for (int r = 0; r < drums::numVoices; ++r)
    {
        if (g.clipRegionIntersects (around (plateBounds (r), shadowReach)))
            paintPlate (g, r, r == owner.selectedVoice, p.voiceActivity[r].load());

        for (int s = 0; s < drums::numSteps; ++s)
            if (g.clipRegionIntersects (around (cellBounds (r, s), shadowReach)))
                paintCell (g, r, s, p.pattern[r][s].load (relaxed), s == playing);
    }

    g.setFont (vellui::font (9.0f, true, 0.0f));

    for (int s = 0; s < drums::numSteps; ++s)
    {
        const auto area = stepNumberBounds (s);

        if (g.clipRegionIntersects (around (area, 1.0f)))
        {
            g.setColour (s == playing ? vellui::colours::amber : vellui::colours::creamDim);
            g.drawText (juce::String (s + 1), area, juce::Justification::centred);
        }
    }
}

void DrumEditor::Grid::paintShadows (juce::Graphics& g) const
{
    for (int r = 0; r < drums::numVoices; ++r)
    {
        const auto plate = plateBounds (r);
        drawShadow (g, plateShadow, black (0x99), (int) plate.getX() - (int) shadowReach, (int) plate.getY() - (int) shadowReach);

        for (int s = 0; s < drums::numSteps; ++s)
        {
            const auto cell = cellBounds (r, s);
            drawShadow (g, cellShadow, black (0xb2), (int) cell.getX() - (int) shadowReach, (int) cell.getY() - (int) shadowReach);
        }
    }
}

void DrumEditor::Grid::paintPlate (juce::Graphics& g, int row, bool selected, float activity)
{
    const auto bounds = plateBounds (row);
    const float y0 = bounds.getY();

    juce::Path plate;
    plate.addRoundedRectangle (bounds, 4.0f);

    const juce::Colour top (selected ? 0xff3a3532 : 0xff2a2728);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, y0, juce::Colour (0xff151415), 0.0f, y0 + 34.0f, false));
    g.fillPath (plate);

    g.setColour (white (0x1a));
    g.drawLine (4.0f, y0 + 0.8f, 134.0f, y0 + 0.8f, 1.0f);

    if (selected)
    {
        g.setColour (vellui::colours::amber.withAlpha ((juce::uint8) 0xcc));
        g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.2f);
    }

    g.setColour (lampColour (activity));
    g.fillEllipse (lampBounds (row));

    g.setColour (vellui::colours::cream);
    g.setFont (vellui::font (11.5f, true, 0.12f));
    g.drawText (drums::voiceShort (row), juce::Rectangle<float> (28.0f, y0, 110.0f, 34.0f),
                juce::Justification::centredLeft);
}

void DrumEditor::Grid::paintCell (juce::Graphics& g, int row, int step, int value, bool playing)
{
    const auto bounds = cellBounds (row, step);
    const float x0 = bounds.getX();
    const float y1 = bounds.getY();
    const bool lit = value == 1 || value == 2;

    juce::Path cell;
    cell.addRoundedRectangle (bounds, 3.5f);

    // Off cells alternate by group of four so the beats read at a glance.
    const auto amber = vellui::colours::amber;
    juce::Colour k = value == 2 ? amber
                   : value == 1 ? amber.withMultipliedBrightness (0.62f)
                                : juce::Colour ((step / 4) % 2 == 1 ? 0xff222021 : 0xff2b2829);

    if (playing)
        k = lit ? juce::Colour (0xfffff1d6) : k.brighter (0.35f);

    if (lit)
    {
        g.setColour (amber.withAlpha ((juce::uint8) (value == 2 ? 0x38 : 0x1f)));
        g.fillRoundedRectangle (glowBounds (row, step), 6.0f);
    }

    g.setGradientFill (juce::ColourGradient (k.brighter (0.18f), x0, y1, k.darker (0.35f), x0, y1 + 30.0f, false));
    g.fillPath (cell);

    g.setColour (white (lit ? 0x80 : 0x1f));
    g.drawLine (x0 + 3.0f, y1 + 0.8f, x0 + 49.0f, y1 + 0.8f, 1.0f);

    g.setColour (black (0xb2));
    g.drawRoundedRectangle (bounds, 3.5f, 1.0f);

    if (value == 2)
    {
        g.setColour (black (0x8c));
        g.fillEllipse (x0 + 23.5f, y1 + 12.5f, 5.0f, 5.0f);
    }
}
