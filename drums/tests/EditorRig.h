#pragma once

// A drum machine with its editor open, and mouse events for the step grid.

#include "drums/DrumEditor.h"
#include "drums/tests/DrumRig.h"

#include <string>

namespace vellmark::test
{

inline const juce::ModifierKeys leftClick { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightClick { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys ctrlClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

// An event at `position` in `component`'s own coordinates.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = leftClick)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &component, &component, now, position, now, 1, false);
}

struct EditorRig
{
    void press (float x, float y, juce::ModifierKeys mods = leftClick)
    {
        grid.mouseDown (mouseAt (grid, { x, y }, mods));
        grid.mouseUp (mouseAt (grid, { x, y }, mods));
    }

    // A press at the first point, dragged through the others.
    void stroke (std::initializer_list<juce::Point<float>> points, juce::ModifierKeys mods = leftClick)
    {
        auto p = points.begin();
        grid.mouseDown (mouseAt (grid, *p, mods));

        while (++p != points.end())
            grid.mouseDrag (mouseAt (grid, *p, mods));

        grid.mouseUp (mouseAt (grid, points.end()[-1], mods));
    }

    int cell (int row, int step) const { return rig.drums.pattern[row][step].load(); }

    // The whole grid as 128 digits, voice-major.
    std::string cells() const
    {
        std::string s;

        for (auto& row : rig.drums.pattern)
            for (auto& c : row)
                s += (char) ('0' + c.load());

        return s;
    }

    DrumRig rig;
    bool startsEmpty = (rig.drums.loadPatternPreset (7), true); // every cell off before the editor opens
    DrumEditor editor { rig.drums };
    DrumEditor::Grid& grid = editor.grid;
};

} // namespace vellmark::test
