// The step grid: where a click lands, what it writes, strokes, auditioning,
// and what the editor's timer repaints.

#include "drums/GridGeometry.h"
#include "drums/tests/EditorRig.h"
#include "tests/support/AllocationCounter.h"
#include "ui/tests/PartialRepaints.h"
#include "ui/tests/Render.h"
#include "ui/tests/RepaintRecorder.h"

#include <gtest/gtest.h>

using namespace vellmark::test;

namespace
{
constexpr int none = -1;

struct HitCase
{
    float x, y;
    int row, step; // the cell that turns on, or none
    int plate;     // the voice selected and auditioned, or none
};

// Cells are 52 x 30 at x = 153 + 58 s + 10 floor(s / 4), y = 40 r + 5; name
// plates 138 x 34 at y = 40 r + 3; every edge is half-open.
const HitCase kHits[] = {
    { 153.0f, 5.0f, 0, 0, none },          // a cell's top-left corner
    { 204.9f, 34.9f, 0, 0, none },         // just inside its bottom-right corner
    { 205.0f, 20.0f, none, none, none },   // its right edge: the 6-px gap to step 1
    { 210.9f, 20.0f, none, none, none },
    { 211.0f, 20.0f, 0, 1, none },
    { 378.9f, 20.0f, 0, 3, none },         // last cell of the first group
    { 379.0f, 20.0f, none, none, none },   // the 16-px gap between the groups
    { 387.0f, 20.0f, none, none, none },
    { 394.9f, 20.0f, none, none, none },
    { 395.0f, 20.0f, 0, 4, none },
    { 153.0f, 4.9f, none, none, none },    // above the first row of cells
    { 153.0f, 35.0f, none, none, none },   // between two rows
    { 153.0f, 44.9f, none, none, none },
    { 153.0f, 45.0f, 1, 0, none },
    { 700.0f, 140.0f, 3, 9, none },        // X(9) = 695
    { 1053.0f, 285.0f, 7, 15, none },      // the last cell
    { 1104.9f, 314.9f, 7, 15, none },
    { 1105.0f, 300.0f, none, none, none },
    { 1110.0f, 300.0f, none, none, none }, // right of the last step, still in the grid
    { 178.0f, 330.0f, none, none, none },  // the step numbers
    { 700.0f, 337.0f, none, none, none },
    { 50.0f, 3.0f, none, none, 0 },        // plate edges
    { 137.9f, 20.0f, none, none, 0 },
    { 50.0f, 36.9f, none, none, 0 },
    { 50.0f, 2.9f, none, none, none },
    { 138.0f, 20.0f, none, none, none },
    { 145.0f, 20.0f, none, none, none },   // between the plate and the first cell
    { 50.0f, 37.0f, none, none, none },    // between two plates
    { 50.0f, 43.0f, none, none, 1 },
    { 0.0f, 300.0f, none, none, 7 },
    { 137.9f, 316.9f, none, none, 7 },
};

TEST (Grid, ClickLandsOnTheCellOrPlateUnderIt)
{
    for (const auto& c : kHits)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        EditorRig e;
        e.editor.selectVoice (5);
        const auto before = e.cells();

        e.press (c.x, c.y);

        auto expected = before;

        if (c.row != none)
            expected[(size_t) (16 * c.row + c.step)] = '1';

        EXPECT_EQ (e.cells(), expected);
        EXPECT_EQ (e.editor.selectedVoice, c.plate != none ? c.plate : 5);
        EXPECT_EQ (e.rig.drums.auditionMask.load(), c.plate != none ? 1u << c.plate : 0u);
    }
}

TEST (Grid, ClicksCycleAndRightOrCtrlClicksClear)
{
    const struct
    {
        int start;
        juce::ModifierKeys mods;
        int result;
    } cases[] = {
        { 0, leftClick, 1 },  { 1, leftClick, 2 },  { 2, leftClick, 0 },
        { 2, rightClick, 0 }, { 1, rightClick, 0 }, { 0, rightClick, 0 },
        { 2, ctrlClick, 0 },  { 1, ctrlClick, 0 },  { 0, ctrlClick, 0 },
    };

    for (const auto& c : cases)
    {
        EditorRig e;
        e.rig.drums.pattern[2][6].store ((std::uint8_t) c.start);
        e.press (520.0f, 100.0f, c.mods); // X(6) = 511, row 2 from y 85
        EXPECT_EQ (e.cell (2, 6), c.result) << c.start << " " << c.mods.getRawFlags();
    }

    // Three plain clicks on one cell: on, accent, off.
    EditorRig e;
    int seen[3];

    for (auto& v : seen)
    {
        e.press (160.0f, 10.0f);
        v = e.cell (0, 0);
    }

    EXPECT_EQ (std::vector<int> (seen, seen + 3), (std::vector<int> { 1, 2, 0 }));
}

TEST (Grid, DragWritesTheValueChosenAtThePress)
{
    EditorRig e;
    const float y = 60.0f; // row 1

    // From an off cell through the gap between the groups to step 6: all on.
    e.stroke ({ { 160, y }, { 230, y }, { 300, y }, { 350, y }, { 385, y }, { 400, y }, { 460, y }, { 520, y } });
    EXPECT_EQ (e.cells().substr (16, 16), "1111111000000000");

    // Pressing an on cell makes it an accent, and so every cell entered.
    e.stroke ({ { 230, y }, { 300, y }, { 360, y } });
    EXPECT_EQ (e.cells().substr (16, 16), "1222111000000000");

    // A ctrl-stroke or a right-stroke clears.
    e.stroke ({ { 300, y }, { 360, y } }, ctrlClick);
    e.stroke ({ { 160, y }, { 230, y } }, rightClick);
    EXPECT_EQ (e.cells().substr (16, 16), "0000111000000000");

    // Across rows, too; plates are passed over.
    e.stroke ({ { 700, 20 }, { 700, 60 }, { 60, 100 }, { 700, 100 } });
    EXPECT_EQ (e.cell (0, 9), 1);
    EXPECT_EQ (e.cell (1, 9), 1);
    EXPECT_EQ (e.cell (2, 9), 1);
    EXPECT_EQ (e.editor.selectedVoice, 0);
    EXPECT_EQ (e.rig.drums.auditionMask.load(), 0u);
}

TEST (Grid, ReenteringTheLastCellDoesNothingButReturningToAnEarlierOneWritesIt)
{
    EditorRig e;
    const auto down = [&] (float x, float y) { e.grid.mouseDown (mouseAt (e.grid, { x, y })); };
    const auto drag = [&] (float x, float y) { e.grid.mouseDrag (mouseAt (e.grid, { x, y })); };

    down (160, 20);                     // (0, 0) on
    drag (230, 20);                     // (0, 1) on
    e.rig.drums.pattern[0][1].store (0); // changed behind the stroke's back
    drag (235, 20);                     // still (0, 1): not written again
    drag (240, 25);
    EXPECT_EQ (e.cell (0, 1), 0);

    e.rig.drums.pattern[0][0].store (2);
    drag (160, 20);                     // back to (0, 0): written again
    EXPECT_EQ (e.cell (0, 0), 1);
    drag (230, 20);                     // and (0, 1) is no longer the last one
    EXPECT_EQ (e.cell (0, 1), 1);
}

const juce::Point<float> kOutsideCells[] = {
    { 387, 20 },  // the gap between groups
    { 60, 20 },   // a name plate
    { 600, 330 }, // the step numbers
};

TEST (Grid, StrokesThatStartOutsideACellPaintNothing)
{
    for (const auto& start : kOutsideCells)
    {
        EditorRig e;
        e.stroke ({ start, { 160, 20 }, { 230, 20 }, { 230, 60 } });
        EXPECT_EQ (e.cells(), std::string (128, '0')) << start.toString();
    }
}

// Nor do they erase: a stroke dragged from outside into the grid leaves the
// lit steps it crosses as they were, on a fresh grid and after a stroke that
// cleared.
TEST (Grid, StrokesThatStartOutsideACellLeaveLitStepsAlone)
{
    for (const auto& start : kOutsideCells)
    {
        EditorRig e;
        e.rig.drums.loadPatternPreset (0);
        e.rig.drums.pattern[0][1].store (1);
        e.rig.drums.pattern[0][2].store (2);
        e.rig.drums.pattern[1][2].store (1);
        const auto lit = e.cells();
        const auto strokeFromOutside = [&] { e.stroke ({ start, { 230, 20 }, { 300, 20 }, { 300, 60 }, { 160, 60 } }); };

        strokeFromOutside();
        EXPECT_EQ (e.cells(), lit) << start.toString();

        e.press (1080, 60, ctrlClick); // clears step 16 of the snare, which is off
        ASSERT_EQ (e.cells(), lit);
        strokeFromOutside();
        EXPECT_EQ (e.cells(), lit) << start.toString() << ", after a clearing stroke";
    }
}

TEST (Grid, PlateClickSelectsTheVoiceAndPlaysItOnceAtTheNextBlock)
{
    EditorRig e;
    e.rig.drums.loadPatternPreset (0);
    const auto before = e.cells();

    e.press (70.0f, 180.0f); // the Closed Hat's plate
    EXPECT_EQ (e.editor.selectedVoice, drums::closedHat);
    EXPECT_EQ (e.cells(), before);

    const auto onsets = e.rig.block (256);
    EXPECT_EQ (onsets, (std::vector<Onset> { { 0, drums::closedHat, 0.9f } }));
    EXPECT_TRUE (e.rig.block (256).empty()); // once

    // Two plates before one block: both play at its start.
    e.press (70.0f, 20.0f);
    e.press (70.0f, 60.0f);
    EXPECT_EQ (e.rig.block (256), (std::vector<Onset> { { 512, drums::kick, 0.9f }, { 512, drums::snare, 0.9f } }));
    EXPECT_EQ (e.editor.selectedVoice, drums::snare);
}

TEST (Grid, ClicksInTheScaledWindowReachTheGrid)
{
    // The window at 900 x 450 scales the panel by 0.75; a click on the Kick's
    // plate and on a cell still lands on them.
    EditorRig e;
    e.editor.setVisible (true);
    e.editor.setSize (900, 450);

    const struct
    {
        juce::Point<float> design; // on the panel
        juce::Point<float> inGrid;
    } cases[] = {
        { { 40 + 69, 82 + 20 }, { 69, 20 } },
        { { 40 + 178, 82 + 140 }, { 178, 140 } },
    };

    for (const auto& c : cases)
    {
        const auto onScreen = (c.design * 0.75f).roundToInt();
        EXPECT_EQ (e.editor.getComponentAt (onScreen), &e.grid);
        EXPECT_TRUE (e.grid.getLocalPoint (&e.editor, onScreen.toFloat()).getDistanceFrom (c.inGrid) < 1.0f);
    }
}

//==============================================================================
TEST (Grid, TimerRepaintsOnlyWhatChangedWithoutAllocating)
{
    EditorRig e;
    auto& drums = e.rig.drums;
    auto* recorder = new vellui::test::RepaintRecorder();
    e.grid.setCachedComponentImage (recorder);

    const auto tick = [&]
    {
        recorder->forget();
        ScopedAllocationCounter allocations;
        e.editor.timerCallback();
        EXPECT_EQ (allocations.count(), 0u);
        EXPECT_FALSE (recorder->all);
        return std::vector<juce::Rectangle<int>> (recorder->areas.begin(), recorder->areas.end());
    };
    using Areas = std::vector<juce::Rectangle<int>>;

    EXPECT_EQ (tick(), Areas {});

    // A lamp: the ellipse (9, 40 r + 15, 10, 10) and a pixel around it.
    drums.voiceActivity[3].store (1.0f);
    EXPECT_EQ (tick(), (Areas { { 8, 134, 12, 12 } }));
    EXPECT_EQ (tick(), Areas {});

    // A decay too small to change the lamp's colour repaints nothing.
    drums.voiceActivity[3].store (0.9999999f);
    EXPECT_EQ (tick(), Areas {});

    // The playing column: its cells down to the step numbers (X(5) = 453).
    drums.playingStep.store (5);
    EXPECT_EQ (tick(), (Areas { { 452, 4, 54, 335 } }));
    drums.playingStep.store (6);
    EXPECT_EQ (tick(), (Areas { { 452, 4, 54, 335 }, { 510, 4, 54, 335 } }));
    drums.playingStep.store (-1);
    EXPECT_EQ (tick(), (Areas { { 510, 4, 54, 335 } }));

    // A cell changed elsewhere: the cell with its glow.
    drums.pattern[2][7].store (2);
    EXPECT_EQ (tick(), (Areas { { 565, 81, 60, 38 } })); // X(7) = 569
    EXPECT_EQ (tick(), Areas {});

    // A click repaints the cell at once; the timer then has nothing to do.
    recorder->areas.clearQuick();
    e.press (160.0f, 20.0f);
    EXPECT_EQ (std::vector<juce::Rectangle<int>> (recorder->areas.begin(), recorder->areas.end()),
               (Areas { { 149, 1, 60, 38 } }));
    EXPECT_EQ (tick(), Areas {});

    e.grid.setCachedComponentImage (nullptr);
}

//==============================================================================
// The editor painted whole, then one area of it painted again over a blot:
// the area must come back as it was.
void expectRepaintMatches (DrumEditor& editor, juce::Rectangle<int> areaInGrid)
{
    const auto whole = vellui::test::render (editor);
    const auto area = editor.getLocalArea (&editor.grid, areaInGrid);

    const auto again = vellui::test::repaintedOver (whole, area, 1.0, [&] (juce::Graphics& g) { editor.paintEntireComponent (g, true); });

    EXPECT_LE (vellui::test::maxChannelDifference (whole, again), 2) << areaInGrid.toString();
}

TEST (Grid, RepaintedAreasMatchAWholePaint)
{
    EditorRig e;
    auto& drums = e.rig.drums;
    drums.loadPatternPreset (0);
    e.editor.selectVoice (3);
    drums.voiceActivity[3].store (0.6f);
    drums.playingStep.store (6);

    expectRepaintMatches (e.editor, { 8, 134, 12, 12 });   // a lamp
    expectRepaintMatches (e.editor, { 510, 4, 54, 335 });  // a column
    expectRepaintMatches (e.editor, { 565, 81, 60, 38 });  // a cell and its glow
    expectRepaintMatches (e.editor, { -2, 121, 142, 38 }); // a plate
    expectRepaintMatches (e.editor, { 200, 0, 3, 342 });   // a sliver through shadows and glows
}

// In a scaled window the areas the panel and the grid ask to repaint after a
// click, a new voice, a step and a lamp bring the old picture up to what a
// window opened in the new state shows: the panel's kept drawing holds
// nothing that changes, and a repaint of a cell still draws it.
TEST (Grid, RepaintsKeepAScaledWindowUpToDate)
{
    for (const int width : { 1644, 2400 })
    {
        SCOPED_TRACE (width);
        EditorRig e;
        auto& drums = e.rig.drums;
        drums.loadPatternPreset (0);
        e.editor.setSize (width, width / 2);
        e.editor.timerCallback();
        auto picture = vellui::test::render (e.editor);
        const auto before = picture;

        auto* gridAreas = new vellui::test::RepaintRecorder();
        auto* panelAreas = new vellui::test::RepaintRecorder();
        e.grid.setCachedComponentImage (gridAreas);
        e.editor.panel.setCachedComponentImage (panelAreas);
        gridAreas->forget();
        panelAreas->forget();

        e.press (720.0f, 100.0f); // row 2, step 9
        e.editor.selectVoice (5);
        drums.playingStep.store (6);
        drums.voiceActivity[2].store (1.0f);
        e.editor.timerCallback();

        EXPECT_FALSE (gridAreas->all || panelAreas->all);
        std::vector<juce::Rectangle<int>> areas;

        for (const auto& area : gridAreas->areas)
            areas.push_back (e.editor.getLocalArea (&e.grid, area));

        for (const auto& area : panelAreas->areas)
            areas.push_back (e.editor.getLocalArea (&e.editor.panel, area));

        // The new voice's knobs paint themselves; only a window on screen
        // would have asked for that.
        for (auto* knob : e.editor.voiceKnobs)
            areas.push_back (e.editor.getLocalArea (knob, knob->getLocalBounds()));

        e.grid.setCachedComponentImage (nullptr);
        e.editor.panel.setCachedComponentImage (nullptr);

        for (const auto& area : areas)
            picture = vellui::test::repaintedOver (picture, area, 1.0, [&] (juce::Graphics& g) { e.editor.paintEntireComponent (g, true); });

        EditorRig fresh;
        fresh.rig.drums.loadPatternPreset (0);
        fresh.rig.drums.pattern[2][9].store ((std::uint8_t) e.cell (2, 9));
        fresh.editor.selectVoice (5);
        fresh.rig.drums.playingStep.store (6);
        fresh.rig.drums.voiceActivity[2].store (1.0f);
        fresh.editor.setSize (width, width / 2);
        fresh.editor.timerCallback();

        // The panel drawn up to twice its size shows what a display at
        // scale 2 shows, and may stray as far (see PartialRepaints.h); no
        // pixel may keep what it showed before the changes.
        EXPECT_TRUE (vellui::test::matchesPicture (picture, vellui::test::render (fresh.editor),
                                                   "drums-scaled-window-" + juce::String (width),
                                                   vellui::test::linuxDisplays[2].tolerance, before));
    }
}

TEST (Grid, PlayingColumnLampsAndStepNumbersShowWhatThePatternDoes)
{
    EditorRig e;
    auto& drums = e.rig.drums;
    drums.pattern[0][4].store (1);

    // At rest: the off cells of one group look alike, the lamp is dim.
    auto shot = [&] { return vellui::test::render (e.editor); };
    auto pixel = [&] (const juce::Image& image, float x, float y) { return image.getPixelAt (40 + (int) x, 82 + (int) y); };
    const auto still = shot();
    EXPECT_EQ (pixel (still, 240, 60).getARGB(), pixel (still, 182, 60).getARGB()); // steps 1 and 0, row 1
    const float dimLamp = pixel (still, 14, 20).getBrightness();

    drums.playingStep.store (1);
    drums.voiceActivity[0].store (1.0f);
    const auto playing = shot();
    EXPECT_GT (pixel (playing, 240, 60).getBrightness(), pixel (still, 240, 60).getBrightness() + 0.1f);
    EXPECT_EQ (pixel (playing, 182, 60).getARGB(), pixel (still, 182, 60).getARGB());
    EXPECT_GT (pixel (playing, 14, 20).getBrightness(), dimLamp + 0.3f);

    // An on cell in the playing column turns near-white.
    drums.playingStep.store (4);
    const auto onCell = pixel (shot(), 395 + 10, 20);
    EXPECT_GT (onCell.getRed(), 200);
    EXPECT_GT (onCell.getBlue(), 150);

    // The step number of the playing step is amber, the others dim cream.
    const auto numberColour = [&] (const juce::Image& image, int step)
    {
        // The brightest pixel of the number's box.
        juce::Colour best;
        const float x0 = drums::grid::cellX (step);

        for (int y = 324; y < 338; ++y)
            for (int x = (int) x0; x < (int) x0 + 52; ++x)
                if (pixel (image, (float) x, (float) y).getBrightness() > best.getBrightness())
                    best = pixel (image, (float) x, (float) y);

        return best;
    };
    const auto lit = numberColour (shot(), 4);
    EXPECT_GT (lit.getRed(), lit.getBlue() + 100);
    const auto dim = numberColour (still, 4);
    EXPECT_LT (std::abs (dim.getRed() - dim.getBlue()), 80);
}

} // namespace
