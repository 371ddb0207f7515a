#pragma once

// Painting helpers for the UI kit's tests: everything renders headless into
// transparent ARGB images.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vellui::test
{

template <typename Paint>
juce::Image render (int width, int height, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        paint (g);
    }
    return image;
}

inline juce::Image render (juce::Component& component)
{
    return render (component.getWidth(), component.getHeight(),
                   [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

inline bool identical (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;

    return true;
}

// The largest difference of any channel of any pixel; -1 for images of
// different sizes. JUCE may round the last column of a clipped anti-aliased
// fill one step differently, so a repainted area matches within 1 or 2.
inline int maxChannelDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;

    int worst = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            worst = std::max ({ worst, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }

    return worst;
}

// Smallest rectangle holding every pixel whose alpha is above `threshold`.
inline juce::Rectangle<int> opaqueBounds (const juce::Image& image, int threshold = 0)
{
    juce::Rectangle<int> bounds;
    bool any = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > threshold)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }

    return bounds;
}

// `picture`, a window's device pixels, after the window has painted the
// device pixels `areas` (all asked for since its last paint) as JUCE 7's
// Linux window does: one image covering their bounds, cleared (here to
// magenta, so that a pixel the paint leaves out shows); a software renderer
// on it whose origin is minus that corner, clipped to the areas, with the
// display's `scale` on top; `paint` paints the window through that context,
// and each area is then copied into the window.
template <typename Paint>
juce::Image paintedAsOnLinux (const juce::Image& picture, const juce::RectangleList<int>& areas, double scale, Paint&& paint)
{
    auto shown = picture.createCopy();
    const auto total = areas.getBounds();

    if (total.isEmpty())
        return shown;

    juce::Image image (juce::Image::ARGB, total.getWidth(), total.getHeight(), false);
    image.clear (image.getBounds(), juce::Colours::magenta);
    {
        auto clip = areas;
        clip.offsetAll (-total.getPosition());
        juce::LowLevelGraphicsSoftwareRenderer context (image, -total.getPosition(), clip);
        context.addTransform (juce::AffineTransform::scale ((float) scale));
        paint (static_cast<juce::LowLevelGraphicsContext&> (context));
    }

    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (shown, juce::Image::BitmapData::readWrite);
    jassert (from.pixelFormat == to.pixelFormat);

    for (const auto& area : areas)
    {
        const auto inside = area.getIntersection (shown.getBounds());

        for (int y = inside.getY(); y < inside.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (inside.getX(), y),
                         from.getPixelPointer (inside.getX() - total.getX(), y - total.getY()),
                         (size_t) (inside.getWidth() * to.pixelStride));
    }

    return shown;
}

// `picture` after a window at display `scale` has painted `areas` (window
// pixels, inside the window) as above: each area widened to the whole device
// pixels it touches, as the window asks for it. `paint` draws the whole
// window.
template <typename Paint>
juce::Image repaintedOver (const juce::Image& picture, const juce::RectangleList<int>& areas, double scale, Paint&& paint)
{
    juce::RectangleList<int> device;

    for (const auto& area : areas)
        device.add (area * scale);

    return paintedAsOnLinux (picture, device, scale, [&] (juce::LowLevelGraphicsContext& context)
    {
        juce::Graphics g (context);
        paint (g);
    });
}

// Writes `image` as a PNG file, replacing any file of that name. Returns
// false when the file could not be written.
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// Writes `image`, enlarged by `zoom`, as <dir>/<name>.png when the
// environment variable VELLUI_RENDER_DIR names a directory; otherwise does
// nothing. For looking at the kit's drawings by eye.
inline void keepForViewing (const juce::Image& image, const juce::String& name, int zoom = 1)
{
    const char* dir = std::getenv ("VELLUI_RENDER_DIR");

    if (dir == nullptr || ! image.isValid())
        return;

    const auto big = zoom > 1 ? image.rescaled (image.getWidth() * zoom, image.getHeight() * zoom,
                                                juce::Graphics::lowResamplingQuality)
                              : image;
    writePng (big, juce::File (dir).getChildFile (name + ".png"));
}

} // namespace vellui::test
