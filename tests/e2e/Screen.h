#pragma once

// The runner's own connection to the private X display: finds a program's
// window, takes pictures of it, clicks into it and closes it the way a window
// manager does.

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <optional>
#include <string>

struct _XDisplay;

namespace vellmark::e2e
{

struct WindowInfo
{
    unsigned long id = 0;
    juce::Rectangle<int> bounds; // on the screen
};

class Screen
{
public:
    // Connects and interns WM_PROTOCOLS and WM_DELETE_WINDOW, which JUCE only
    // looks up (a program started before they exist ignores a close request).
    explicit Screen (const std::string& displayName);
    ~Screen();

    Screen (const Screen&) = delete;
    Screen& operator= (const Screen&) = delete;

    // The mapped top-level window with this title.
    std::optional<WindowInfo> findWindow (const std::string& title);
    std::optional<WindowInfo> waitForWindow (const std::string& title, std::chrono::milliseconds timeout);

    juce::Image capture (const WindowInfo& window);

    // Part of a window (in the window's own pixels), quicker than the whole.
    juce::Image capture (const WindowInfo& window, juce::Rectangle<int> area);

    // The whole screen, whatever windows it shows.
    juce::Image captureScreen();

    // Captures until two pictures in a row are nearly the same (the window
    // has finished painting; a blinking lamp may still change) and show more
    // than one colour (a window not painted yet is plain), or until the
    // timeout; the last picture either way.
    juce::Image waitForSteadyPicture (const WindowInfo& window, std::chrono::milliseconds timeout);

    // A left click at a point of the screen, through the XTEST extension.
    void click (juce::Point<int> point);

    // The pointer moved to a point of the screen, through the XTEST extension.
    void movePointer (juce::Point<int> point);

    // A drag with the left button, as a hand makes it: pressed at `from`,
    // moved to `to` in small steps, released there.
    void drag (juce::Point<int> from, juce::Point<int> to);

    // The screen's size, from its top left corner.
    juce::Rectangle<int> bounds();

    // A point of the screen outside the window: one of the screen's corners.
    juce::Point<int> awayFrom (const WindowInfo& window);

    // Covers the window with a plain one of `colour` and takes it away again,
    // as another program's window passing over it would. The server then
    // asks the program to paint the whole window anew; until it has, the
    // window shows the cover's colour.
    void coverAndUncover (const WindowInfo& window, juce::Colour colour);

    // The window manager's close request (WM_DELETE_WINDOW).
    void requestClose (const WindowInfo& window);

private:
    _XDisplay* display = nullptr;
    unsigned long protocolsAtom = 0;
    unsigned long deleteAtom = 0;
};

bool samePixels (const juce::Image& a, const juce::Image& b);

// One colour all over (sampled every few pixels).
bool plain (const juce::Image& image);

// All but at most 0.5 % of the pixels are the same.
bool nearlySamePixels (const juce::Image& a, const juce::Image& b);

// Shows the same thing: at most 0.05 % of the pixels differ by more than 16
// levels in a channel. A picture drawn in pieces after a change and one drawn
// whole at a start can differ slightly at the edges of shapes.
bool looksTheSame (const juce::Image& a, const juce::Image& b);

// How many pixels of `shown`, the window after a change, still hold what
// `before` showed there, where `repainted`, the same window painted whole,
// is far from it: pixels the change's repaints left behind
// (tests/support/StalePixels.h). -1 when the pictures differ in size.
long countStalePixels (const juce::Image& before, const juce::Image& shown, const juce::Image& repainted);

// The pixels that looksTheSame counts as differing, in red over a dimmed `a`,
// and, given `before`, the stale pixels among them in yellow; the pictures
// must be the same size.
juce::Image differences (const juce::Image& a, const juce::Image& b, const juce::Image& before = {});

} // namespace vellmark::e2e
