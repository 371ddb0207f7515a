#pragma once

// Procedural overlay images for the panel faces, drawn once per kind and size
// and kept until the program exits.

#include <juce_graphics/juce_graphics.h>

namespace vellui
{

namespace texture
{
    constexpr int grain = 0;  // faint horizontal streaks and per-pixel noise
    constexpr int specks = 1; // scattered small dark dots (every kind but 0)
}

// The texture of `kind` at `width` × `height` pixels. The first call for a
// (kind, width, height) draws it; later calls return the same image. The
// reference stays valid until exit. A zero or negative size gives an empty
// (null) image. Message thread only: the cache has no lock.
const juce::Image& cachedTexture (int kind, int width, int height);

// Draws a texture afresh, bypassing the cache. Same pixels as cachedTexture.
juce::Image makeTexture (int kind, int width, int height);

} // namespace vellui
