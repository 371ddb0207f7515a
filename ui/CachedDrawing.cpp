#include "ui/CachedDrawing.h"

namespace vellui
{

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
        image = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true);
        juce::Graphics painter (image);
        painter.addTransform (juce::AffineTransform::scale ((float) pixelWidth / (float) width,
                                                            (float) pixelHeight / (float) height));
        draw (painter);
        ++drawCount;
    }

    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) width / (float) pixelWidth,
                                                                  (float) height / (float) pixelHeight));
}

} // namespace vellui
