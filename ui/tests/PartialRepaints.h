#pragma once

// The table every editor's partial repaints are checked with. Each row makes
// a change that repaints part of the window (a knob turned, a lamp lit); the
// window, as JUCE 7 paints one on Linux, then paints only the areas asked
// for, and must show what a paint of the whole window in the new state
// shows, within the tolerance below; a pixel that kept its value from
// before the change where the whole paint changes it (a stale pixel, see
// tests/support/StalePixels.h) fails however few there are. Each row runs
// on a fresh editor at every display scale of linuxDisplays.

#include "ui/tests/Golden.h"
#include "ui/tests/LinuxWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vellui::test
{

// A display as JUCE 7 on Linux has it: device pixels per window pixel, how
// far below the window's top the editor sits, and how far a partial paint
// may stray from a whole one. That is the golden pictures' 3 levels, with
// more pixels: JUCE's software renderer does not draw every shape quite
// alike at every whole-pixel offset of its origin (a rounded rectangle
// 2.5 px wide comes out up to 6 levels apart), so an area painted on its
// own and the same area in a whole paint differ at a few edges of a knob's
// pointer and ticks. Seen at most: 9 pixels at scale 1, 20 at 1.25 and 77
// at 2 (Echo's preset, eight knobs, by up to 28 levels); twice that may
// differ. A drawing copied to the wrong place differs in hundreds of
// pixels at least. An area asked for a little too small may leave only a
// strip behind (a drum cell 2 px short: one column of 30 pixels at scale
// 1), within this allowance; those pixels kept their old value, and fail
// as stale ones.
struct LinuxDisplay
{
    double scale;
    int top;
    GoldenTolerance tolerance;
};

// Scales 1 and 2 with the editor at the window's top, and 1.25 with the
// panel 30 px below it, as in the stand-alone window with its banner: the
// panel's corner then falls half a device pixel into a row.
inline const LinuxDisplay linuxDisplays[] = { { 1.0, 0, { 3, 16 } }, { 1.25, 30, { 3, 40 } }, { 2.0, 0, { 3, 160 } } };

// A row: changes made one after another, the window painted and checked
// after each. `Fixture` is default-constructible and holds the editor as its
// member `editor`, a juce::Component.
template <typename Fixture>
struct PartialRepaint
{
    std::string name; // a file name's worth: written pictures are named after it
    std::vector<std::function<void (Fixture&)>> changes;
};

// A click on a button that toggles, as the mouse gives it: the state flips
// and the button's listeners hear of it at once.
inline void toggle (juce::Button& button)
{
    button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
}

template <typename Fixture>
void expectPartialRepaintsShowWholePaints (const std::vector<PartialRepaint<Fixture>>& rows)
{
    for (const auto& display : linuxDisplays)
    {
        for (const auto& row : rows)
        {
            const auto name = row.name + "-at-" + juce::String (display.scale).toStdString();
            SCOPED_TRACE (name);
            Fixture fixture;
            LinuxWindow window (fixture.editor, display.scale, display.top);

            for (size_t i = 0; i < row.changes.size(); ++i)
            {
                SCOPED_TRACE ("change " + std::to_string (i + 1));
                const auto before = window.picture();
                row.changes[i] (fixture);

                if (window.asked().isEmpty() || window.askedForAll())
                {
                    ADD_FAILURE() << (window.asked().isEmpty() ? "nothing" : "all of the window") << " asked for";
                    break;
                }

                const auto picture = juce::String (name) + "-" + juce::String ((int) i + 1);
                const auto partial = window.paintAsked();
                keepForViewing (partial, picture + "-partial");
                EXPECT_TRUE (matchesPicture (partial, window.paintWhole(), picture, display.tolerance, before));
            }
        }
    }
}

} // namespace vellui::test
