#include "ui/CachedDrawing.h"

#include "ui/DeviceTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vellui
{
namespace
{
// Every kept drawing there is, for drawsWithin.
std::vector<const CachedDrawing*>& everyDrawing()
{
    static std::vector<const CachedDrawing*> drawings;
    return drawings;
}

// The transform from `g`'s coordinates to device pixels. Where the context
// does not tell it, or turns or mirrors the drawing, a scale by its pixel
// scale about the origin stands for it.
juce::AffineTransform toDevice (juce::Graphics& g)
{
    const auto t = deviceTransform (g);

    if (t.has_value() && t->mat01 == 0.0f && t->mat10 == 0.0f && t->mat00 > 0.0f && t->mat11 > 0.0f)
        return *t;

    return juce::AffineTransform::scale (g.getInternalContext().getPhysicalPixelScaleFactor());
}

// How far `p` lies past the whole device pixel at or before it.
juce::Point<float> fraction (juce::Point<float> p)
{
    return { p.x - std::floor (p.x), p.y - std::floor (p.y) };
}

// Device pixels touched by a stretch of `length` starting `from` past a whole
// pixel, as a component's clip counts them.
int pixelsCovered (float from, float length)
{
    return (int) std::ceil (from + length);
}

// Whether `d` is a whole number of device pixels, to within what a float
// holds at a large window's far edge.
bool whole (float d)
{
    return std::abs (d - std::round (d)) < 1.0f / 128.0f;
}
} // namespace

juce::Point<int> CachedDrawing::Placement::pixelSize() const
{
    return { juce::roundToInt ((float) width * scaleX), juce::roundToInt ((float) height * scaleY) };
}

CachedDrawing::CachedDrawing (juce::Component& o, int settleMs)
    : CachedDrawing (o, settleMs, std::make_unique<MessageLoopClock>(), nullptr)
{
}

CachedDrawing::CachedDrawing (juce::Component& o, int settleMs, SettleClock& c)
    : CachedDrawing (o, settleMs, nullptr, &c)
{
}

CachedDrawing::CachedDrawing (juce::Component& o, int settleMs, std::unique_ptr<SettleClock> own, SettleClock* c)
    : owner (o),
      settle (settleMs),
      ownClock (std::move (own)),
      clock (c != nullptr ? *c : *ownClock)
{
    everyDrawing().push_back (this);
}

CachedDrawing::~CachedDrawing()
{
    auto& drawings = everyDrawing();
    drawings.erase (std::find (drawings.begin(), drawings.end(), this));
}

int CachedDrawing::drawsWithin (const juce::Component& root)
{
    int total = 0;

    for (const auto* d : everyDrawing())
        if (&d->owner == &root || root.isParentOf (&d->owner))
            total += d->drawCount;

    return total;
}

void CachedDrawing::paint (juce::Graphics& g, int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    const auto device = toDevice (g);
    const Placement here { width, height, device.mat00, device.mat11, { device.getTranslationX(), device.getTranslationY() } };
    const auto size = here.pixelSize();

    if (size.x <= 0 || size.y <= 0)
        return;

    const bool hadCopy = image.isValid();
    const bool newSize = size != wanted.pixelSize();
    wanted = here;

    if (! fits (here) && ! dragging())
        redraw (here, draw);

    copy (g, here, device);

    // A drag's next size must come within the settling time of the end of
    // this paint, however long it took: the rest of the window is painted
    // after this, and the message loop goes on once it is done.
    if (newSize && hadCopy && settle > 0)
    {
        lastResize = clock.now();
        settleLater (settle);
        clock.callWhenLoopResumes ([this] { lastResize = clock.now(); }); // the window's paint has ended
    }
}

juce::uint32 CachedDrawing::sinceResize() const
{
    return clock.now() - *lastResize;
}

bool CachedDrawing::dragging() const
{
    return lastResize.has_value() && sinceResize() < (juce::uint32) settle;
}

bool CachedDrawing::fits (const Placement& p) const
{
    return image.isValid() && p.width == drawn.width && p.height == drawn.height && p.scaleX == drawn.scaleX
           && p.scaleY == drawn.scaleY && whole (p.origin.x - drawn.origin.x) && whole (p.origin.y - drawn.origin.y);
}

void CachedDrawing::redraw (const Placement& p, const std::function<void (juce::Graphics&)>& draw)
{
    // Drawn with the fraction of a pixel the drawing starts past a whole
    // one, so that the copy lands on whole pixels.
    const auto start = fraction (p.origin);
    image = juce::Image (juce::Image::ARGB, pixelsCovered (start.x, (float) p.width * p.scaleX),
                         pixelsCovered (start.y, (float) p.height * p.scaleY), true);
    juce::Graphics painter (image);
    painter.addTransform (juce::AffineTransform (p.scaleX, 0.0f, start.x, 0.0f, p.scaleY, start.y));
    draw (painter);
    drawn = p;
    ++drawCount;
}

void CachedDrawing::copy (juce::Graphics& g, const Placement& p, const juce::AffineTransform& device) const
{
    // Pixel by pixel: where the copy fits it is only moved by whole pixels;
    // stretched during a drag it is quick and leaves no soft edge.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto start = fraction (drawn.origin);

    if (fits (p))
    {
        const auto corner = (p.origin - start).roundToInt().toFloat();
        g.drawImageTransformed (image, juce::AffineTransform::translation (corner).followedBy (device.inverted()));
        return;
    }

    g.drawImageTransformed (image, juce::AffineTransform::translation (-start)
                                       .scaled ((float) p.width / ((float) drawn.width * drawn.scaleX),
                                                (float) p.height / ((float) drawn.height * drawn.scaleY)));
}

void CachedDrawing::settleLater (int ms)
{
    clock.callAfter (ms, [this] { settled(); });
}

void CachedDrawing::settled()
{
    // The call can come before the size has held still long enough: the
    // size holds still from the end of the window's paint, after the call
    // was asked for, and JUCE's timer thread counts a restarted timer from
    // its own last wake-up.
    if (dragging())
    {
        settleLater (settle - (int) sinceResize());
        return;
    }

    if (! fits (wanted))
        owner.repaint();
}

} // namespace vellui
