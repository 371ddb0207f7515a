#include "ui/CachedDrawing.h"

namespace vellui
{

CachedDrawing::CachedDrawing (juce::Component& o, int settleMs)
    : owner (o),
      settle (settleMs)
{
}

CachedDrawing::~CachedDrawing() = default;

void CachedDrawing::paint (juce::Graphics& g, int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    // Paint at the pixel size the drawing covers on the device, so a scaled
    // panel stays as sharp as one drawn directly.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int pixelWidth = juce::roundToInt ((float) width * scale);
    const int pixelHeight = juce::roundToInt ((float) height * scale);

    if (pixelWidth <= 0 || pixelHeight <= 0)
        return;

    if (image.getWidth() != pixelWidth || image.getHeight() != pixelHeight)
    {
        if (pixelWidth != wantedWidth || pixelHeight != wantedHeight)
            sizeChanged (pixelWidth, pixelHeight);

        if (! isTimerRunning())
        {
            image = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true);
            juce::Graphics painter (image);
            painter.addTransform (juce::AffineTransform::scale ((float) pixelWidth / (float) width,
                                                                (float) pixelHeight / (float) height));
            draw (painter);
            ++drawCount;
        }
    }

    // At its own size the copy lands pixel for pixel; during a drag it is
    // stretched to the new size, pixel by pixel, which is quick and leaves
    // no soft edge.
    const juce::Graphics::ScopedSaveState saved (g);

    if (image.getWidth() != pixelWidth || image.getHeight() != pixelHeight)
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) width / (float) image.getWidth(),
                                                                  (float) height / (float) image.getHeight()));
}

void CachedDrawing::sizeChanged (int pixelWidth, int pixelHeight)
{
    wantedWidth = pixelWidth;
    wantedHeight = pixelHeight;

    if (! image.isValid())
        return; // the first drawing: made at once

    const auto now = juce::Time::getMillisecondCounter();
    const bool dragging = lastResize.has_value() && now - *lastResize < (juce::uint32) settle;
    lastResize = now;

    if (dragging)
        startTimer (settle); // again from now, at every new size
    else
        stopTimer();
}

void CachedDrawing::timerCallback()
{
    stopTimer();
    owner.repaint();
}

} // namespace vellui
