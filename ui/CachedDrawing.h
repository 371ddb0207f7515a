#pragma once

// A drawing that does not change, kept as an image at the pixel size it
// covers on the device and then only copied. A panel scaled to its window
// repaints it as one copy instead of drawing it again; a resize draws it once
// more, at the new size.

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace vellui
{

class CachedDrawing
{
public:
    // Copies the drawing of (0, 0, width, height) into `g`. When there is no
    // copy yet at the pixel size `g` covers, `draw` paints the drawing first,
    // at that size, into a fresh copy.
    void paint (juce::Graphics& g, int width, int height, const std::function<void (juce::Graphics&)>& draw);

    // How many times the drawing has been painted into the copy.
    int draws() const noexcept { return drawCount; }

private:
    juce::Image image;
    int drawCount = 0;
};

} // namespace vellui
