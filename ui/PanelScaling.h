#pragma once

// Every editor lays out one panel at a fixed design size and scales it as a
// whole to its window.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vellui
{

// An editor's size limits: half to twice the design size, at the design's
// proportions, and never so large that the window holding the editor (its
// title bar, anything above the editor and the window manager's frame
// included) leaves the work area of the screen it is on. Where twice the
// design does not fit, the largest size is the largest that fits, however
// the resize comes: from the editor's grip, from the window's edges or from
// the host. A grip dragged from the bottom right keeps the window's top left
// corner, so the room is what lies between that corner and the work area's
// far edges. The smallest size stays half the design, even on a screen too
// small for it.
class PanelConstrainer final : public juce::ComponentBoundsConstrainer
{
public:
    explicit PanelConstrainer (juce::Component& editor);

    // Half to twice this design size, at its proportions.
    void setDesignSize (int designWidth, int designHeight);

    // The largest size a resize stretching these edges may reach now.
    juce::Point<int> largestSize (bool stretchingTop, bool stretchingLeft, bool stretchingBottom,
                                  bool stretchingRight) const;

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    juce::Component& editor;
    juce::Point<int> design { 1, 1 };
};

// The largest size at the proportions of `design`, at most twice it and at
// least half of it, that fits in `room`.
juce::Point<int> largestFit (juce::Point<int> design, juce::Point<int> room);

// The window holding `component` as the screen has it: its bounds with the
// window manager's frame, in logical screen pixels.
juce::Rectangle<int> windowOnScreen (const juce::Component& component);

// The work area of the screen that shows most of `window` (a rectangle in
// logical screen pixels), or nothing where no screen is known.
std::optional<juce::Rectangle<int>> workAreaFor (juce::Rectangle<int> window);

// Keeps a top-level window that reaches past the work area of its screen
// within it: sized by its constrainer for where it stands, then, where it
// still reaches past an edge, centred in the work area (or at its top left
// where the window is larger than the area).
void keepOnScreen (juce::ResizableWindow& window);

// Makes `editor` resizable by the host and by its corner, within the limits
// `constrainer` keeps for the design size, and gives it the design size.
void makeResizable (juce::AudioProcessorEditor& editor, PanelConstrainer& constrainer, int designWidth,
                    int designHeight);

// Lays `panel` out at the design size and scales it to fit `window`. A window
// of no size keeps the last scale: a zero scale has no inverse for mapping
// the mouse.
void fitPanel (juce::Component& panel, const juce::Component& window, int designWidth, int designHeight);

} // namespace vellui
