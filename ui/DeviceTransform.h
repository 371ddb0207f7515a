#pragma once

// Where a graphics context puts its drawing on the device.
//
// JUCE 7's `juce::Graphics` tells the scale of its device pixels but not the
// transform behind it, so it cannot say whether a drawing's corner falls on
// a whole device pixel or between two. Its software renderer, which paints
// every window on Linux and every image, keeps that transform in its state;
// this reads it there.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace vellui
{

// The transform from `g`'s coordinates to its device's pixels, when `g`
// paints through JUCE's software renderer; nothing for other contexts.
std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g);

} // namespace vellui
