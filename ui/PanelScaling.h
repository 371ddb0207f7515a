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

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    // The largest size a resize stretching these edges may reach now.
    juce::Point<int> largestSize (bool stretchingTop, bool stretchingLeft, bool stretchingBottom,
                                  bool stretchingRight) const;

    juce::Component& editor;
    juce::Point<int> design { 1, 1 };
};

// The window holding `component` as the screen has it: its bounds with the
// window manager's frame, in logical screen pixels.
juce::Rectangle<int> windowOnScreen (const juce::Component& component);

// Keeps a top-level window within the work area of its screen, from the
// moment it is made for as long as it lives. At once it sizes the window by
// its constrainer for the whole work area. Where the window then still
// reaches past an edge, it is centred in the area if JUCE placed it in the
// middle of the screen (for a size that did not fit), and moved by as little
// as it takes if JUCE placed it where it was kept, so that a window kept at
// a screen's corner opens at that corner. Later, when the window grows from
// within (JUCE's notification bar showing above the panel, say) and so
// reaches past an edge, it is made smaller from its top left corner, and
// moved by as little as it takes where that is not enough. A window larger
// than the area goes to the area's top left corner.
class ScreenKeeper final : private juce::ComponentListener
{
public:
    // Where JUCE placed the window before the keeper met it.
    enum class Placed
    {
        inTheMiddle,
        whereKept
    };

    ScreenKeeper (juce::ResizableWindow& window, Placed placed);
    ~ScreenKeeper() override;

    // Where JUCE's stand-alone window places itself with these settings.
    static Placed placedBy (const juce::PropertySet* settings);

private:
    enum class Move
    {
        toTheMiddle,
        leastItTakes,
        afterMakingItSmaller
    };

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void keep (Move move);

    juce::ResizableWindow& window;
    bool keeping = false;
};

// Makes `editor` resizable by the host and by its corner, within the limits
// `constrainer` keeps for the design size, and gives it the design size.
void makeResizable (juce::AudioProcessorEditor& editor, PanelConstrainer& constrainer, int designWidth,
                    int designHeight);

// Lays `panel` out at the design size and scales it to fit `window`. A window
// of no size keeps the last scale: a zero scale has no inverse for mapping
// the mouse.
void fitPanel (juce::Component& panel, const juce::Component& window, int designWidth, int designHeight);

} // namespace vellui
