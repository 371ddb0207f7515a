#pragma once

// The body every pedal panel shares: the wooden enclosure with its pores and
// sheen, the dark grained face, four screws, title and subtitle, three
// grooves, the caption over the right-hand column, "ON" beside the status
// lamp, the maker's lettering and the specks over everything. The generic
// pedal panel and the delay's panel differ only in the values below.

#include "ui/CachedDrawing.h"

#include <juce_graphics/juce_graphics.h>

namespace pedal
{

// Texts are UTF-8.
struct PanelBody
{
    int designWidth = 640;   // W: the face is (30, 30, W − 60, H − 60)
    int designHeight = 500;  // H
    int pores = 0;           // pores drawn on the wood
    const char* title = "";
    float titleWidth = 360.0f;
    const char* subtitle = "";
    float subtitleWidth = 380.0f;
    const char* caption = nullptr;       // nullptr: no caption
    juce::Rectangle<float> captionArea;
};

// The pores of a generic pedal panel of W × H: one per 350 square pixels.
int poresFor (int designWidth, int designHeight);

// Paints `body` on a panel of `width` × `height` (normally the design size;
// the enclosure follows the actual size, the face the design size).
void paintPanelBody (juce::Graphics& g, const PanelBody& body, int width, int height);

// A panel body painted once per device-pixel size and then only copied, so
// that the repaint of a lamp or a knob on top of it does not draw a thousand
// pores again. Its owner paints the same body every time.
class CachedPanelBody
{
public:
    // `owner` paints the body (and is repainted when a resize drag ends).
    explicit CachedPanelBody (juce::Component& owner) : drawing (owner) {}

    void paint (juce::Graphics& g, const PanelBody& body, int width, int height);

    // How many times the body has been drawn into the copy.
    int draws() const noexcept { return drawing.draws(); }

private:
    vellui::CachedDrawing drawing;
};

} // namespace pedal
