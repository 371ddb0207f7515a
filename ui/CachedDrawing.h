#pragma once

// A drawing that does not change, kept as an image at the pixel size it
// covers on the device and then only copied. A panel scaled to its window
// repaints it as one copy instead of drawing it again; a resize draws it once
// more, at the new size.
//
// The copy is drawn where the drawing falls on the device, to the fraction of
// a pixel, and copied onto whole device pixels: it gives the pixels a direct
// drawing gives, also where a scaled window puts the drawing's corner between
// two device pixels (a panel 30 px below the window's top at display scale
// 1.25 starts half a device pixel down).
//
// While a window's corner is dragged the sizes come one after another, each
// too soon after the last for a fresh drawing to keep up with the mouse. The
// first new size is drawn at once; the sizes that follow it show the copy in
// hand stretched to fit, and the drawing is made at the size the window
// settles on once it has held still for `settleMs`. A size holds still from
// the end of the window's paint that showed it, so a paint that takes longer
// than `settleMs` (a large panel on a high-density display) does not split a
// drag into resizes of their own.

#include "ui/SettleClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace vellui
{

class CachedDrawing
{
public:
    static constexpr int settleMs = 150;

    // `owner` is the component that paints the drawing: it is repainted when
    // a drag has ended and the copy is due to be drawn at the new size. The
    // settling is counted on the message loop's clock.
    explicit CachedDrawing (juce::Component& owner, int settleMs = CachedDrawing::settleMs);

    // The same, counted on `clock`, which serves this drawing alone and
    // outlives it.
    CachedDrawing (juce::Component& owner, int settleMs, SettleClock& clock);

    ~CachedDrawing();

    CachedDrawing (const CachedDrawing&) = delete;
    CachedDrawing& operator= (const CachedDrawing&) = delete;

    // Copies the drawing of (0, 0, width, height) into `g`. When there is no
    // copy yet for the pixels `g` covers, `draw` paints the drawing first,
    // there, into a fresh copy (unless the size is one of a drag's).
    void paint (juce::Graphics& g, int width, int height, const std::function<void (juce::Graphics&)>& draw);

    // How many times the drawing has been painted into the copy.
    int draws() const noexcept { return drawCount; }

    // How many times the drawings that `root` or a component inside it
    // paints have been painted into their copies, all told. Message thread
    // only.
    static int drawsWithin (const juce::Component& root);

private:
    // Where a drawing of width × height lands on the device.
    struct Placement
    {
        int width = 0, height = 0;
        float scaleX = 0.0f, scaleY = 0.0f; // device pixels per drawing pixel
        juce::Point<float> origin;          // the drawing's (0, 0), in device pixels

        juce::Point<int> pixelSize() const;
    };

    CachedDrawing (juce::Component&, int settleMs, std::unique_ptr<SettleClock> own, SettleClock* clock);

    void settleLater (int ms);
    void settled(); // the call asked for the settling time after a new size
    juce::uint32 sinceResize() const; // ms since lastResize
    bool dragging() const;
    bool fits (const Placement&) const;
    void redraw (const Placement&, const std::function<void (juce::Graphics&)>& draw);
    void copy (juce::Graphics&, const Placement&, const juce::AffineTransform& device) const;

    juce::Component& owner;
    const int settle;
    std::unique_ptr<SettleClock> ownClock;
    SettleClock& clock;
    juce::Image image;
    Placement drawn;  // where the copy was drawn for
    Placement wanted; // where the drawing was last asked for
    int drawCount = 0;
    std::optional<juce::uint32> lastResize; // when the window's paint of the last new size ended
};

} // namespace vellui
