#pragma once

// A drawing that does not change, kept as an image at the pixel size it
// covers on the device and then only copied. A panel scaled to its window
// repaints it as one copy instead of drawing it again; a resize draws it once
// more, at the new size.
//
// While a window's corner is dragged the sizes come one after another, each
// too soon after the last for a fresh drawing to keep up with the mouse. The
// first new size is drawn at once; the sizes that follow it within
// `settleMs` show the copy in hand stretched to fit, and the drawing is made
// at the size the window settles on once it has held still for `settleMs`.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace vellui
{

class CachedDrawing : private juce::Timer
{
public:
    static constexpr int settleMs = 150;

    // `owner` is the component that paints the drawing: it is repainted when
    // a drag has ended and the copy is due to be drawn at the new size.
    explicit CachedDrawing (juce::Component& owner, int settleMs = CachedDrawing::settleMs);
    ~CachedDrawing() override;

    // Copies the drawing of (0, 0, width, height) into `g`. When there is no
    // copy yet at the pixel size `g` covers, `draw` paints the drawing first,
    // at that size, into a fresh copy (unless the size is one of a drag's).
    void paint (juce::Graphics& g, int width, int height, const std::function<void (juce::Graphics&)>& draw);

    // How many times the drawing has been painted into the copy.
    int draws() const noexcept { return drawCount; }

private:
    void timerCallback() override;
    void sizeChanged (int pixelWidth, int pixelHeight);

    juce::Component& owner;
    const int settle;
    juce::Image image;
    int drawCount = 0;
    int wantedWidth = 0, wantedHeight = 0;  // the pixel size last asked for
    std::optional<juce::uint32> lastResize; // when the copy's size last changed
};

} // namespace vellui
