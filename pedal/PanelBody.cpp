/*
 * Paints the pedal's housing. First comes a wood enclosure sized to the given width and height,
 * with seeded pores and a sheen. The face plate, screws, grooves and lettering follow at fixed
 * design positions, and specks go over everything last. CachedPanelBody routes the same painting
 * through its drawing member.
 */
#include "pedal/PanelBody.h"

#include "ui/Colours.h"
#include "ui/Font.h"
#include "ui/PanelDrawing.h"
#include "ui/Textures.h"

#include <algorithm>

namespace pedal
{

int poresFor (int designWidth, int designHeight)
{
    // Widened to long long so the product cannot overflow int: 640 by 500 gives 320000 / 350 = 914
    // pores, and any area under 350 gives none.
    const long long area = (long long) designWidth * designHeight;
    return area < 350 ? 0 : (int) (area / 350);
}

void paintPanelBody (juce::Graphics& g, const PanelBody& body, int width, int height)
{
    using namespace vellui;
    const auto black = juce::Colours::black;
    const auto white = juce::Colours::white;
    const float w = (float) width;
    const float h = (float) height;
    const int W = body.designWidth;
    const int H = body.designHeight;

    g.fillAll (juce::Colour (0xff121110));

    // Enclosure.
    const juce::Rectangle<float> enclosure (8.0f, 8.0f, std::max (w - 16.0f, 0.0f), std::max (h - 16.0f, 0.0f));
    juce::Path wood;
    wood.addRoundedRectangle (enclosure, 18.0f);

    juce::ColourGradient grain (juce::Colour (0xffd39460), 8.0f, 8.0f,
                                juce::Colour (0xff5a2f16), w - 8.0f, h - 8.0f, false);
    grain.addColour (0.45, juce::Colour (0xff9a5a30));
    g.setGradientFill (grain);
    g.fillPath (wood);

    {
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (wood);

        // The fixed seed puts the pores in the same places on every repaint for the same count.
        juce::Random random (31);
        // Its alpha byte is replaced for each pore through withAlpha.
        const juce::Colour poreLight (0xffd3a8);

        // Five draws per pore in a fixed order; reordering them would reshuffle the pattern.
        for (int i = 0; i < body.pores; ++i)
        {
            const float u1 = random.nextFloat();
            const float u2 = random.nextFloat();
            const float u3 = random.nextFloat();
            const float u4 = random.nextFloat();
            const float u5 = random.nextFloat();

            const float x = 8.0f + u1 * (w - 16.0f);
            const float y = 8.0f + u2 * (h - 16.0f);
            // Radius 1.5 … 5.5: a dark disc shifted down-right, then a smaller light fleck
            // up-left.
            const float r = 1.5f + 4.0f * u3;

            g.setColour (black.withAlpha (0.05f + 0.07f * u4));
            g.fillEllipse (x - r + 0.6f, y - r + 0.8f, 2.0f * r, 2.0f * r);
            g.setColour (poreLight.withAlpha (0.04f + 0.06f * u5));
            g.fillEllipse (x - 0.7f * r, y - 0.7f * r, 1.2f * r, r);
        }

        // A radial sheen from the top-left corner, faded out about 272 units away at (228, 168).
        g.setGradientFill (juce::ColourGradient (white.withAlpha ((juce::uint8) 0x2e), 8.0f, 8.0f,
                                                 white.withAlpha ((juce::uint8) 0), 228.0f, 168.0f, true));
        g.fillPath (wood);
    }

    g.setColour (juce::Colour (0x73ffd6ae));
    g.drawRoundedRectangle (9.0f, 9.0f, std::max (w - 18.0f, 0.0f), std::max (h - 18.0f, 0.0f), 17.0f, 1.2f);
    g.setColour (black.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (enclosure, 18.0f, 1.0f);

    // Face.
    const juce::Rectangle<float> face (30.0f, 30.0f, (float) (W - 60), (float) (H - 60));
    juce::Path facePath;
    facePath.addRoundedRectangle (face, 10.0f);
    juce::DropShadow (black.withAlpha ((juce::uint8) 0x8c), 8, { 0, -1 }).drawForPath (g, facePath);

    {
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (facePath);
        g.setColour (colours::panel);
        g.fillPath (facePath);
        g.setGradientFill (juce::ColourGradient (colours::panelHi, 30.0f, 30.0f,
                                                 colours::panel, 30.0f + (float) (W - 60) / 2.0f, (float) (H - 30), false));
        g.fillPath (facePath);
        // The texture is sized to the face and drawn inside its clip.
        g.drawImageAt (cachedTexture (texture::grain, W - 60, H - 60), 30, 30);
    }

    g.setColour (black.withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (face, 10.0f, 1.4f);

    // Screws.
    const float right = (float) (W - 19);
    const float bottom = (float) (H - 19);
    // Screws sit 19 in from each design corner, in the margin outside the face.
    drawScrew (g, { 19.0f, 19.0f }, 0.0014064267f, 1.0f, false);
    drawScrew (g, { right, 19.0f }, 2.0592883f, 1.0f, false);
    drawScrew (g, { 19.0f, bottom }, 0.6088743f, 1.0f, false);
    drawScrew (g, { right, bottom }, 0.5374730f, 1.0f, false);

    // Lettering.
    g.setColour (colours::cream);
    g.setFont (font (23.0f, true, 0.3f));
    // false: a title longer than titleWidth is not shortened with an ellipsis.
    g.drawText (juce::String::fromUTF8 (body.title),
                juce::Rectangle<float> (52.0f, 40.0f, body.titleWidth, 28.0f),
                juce::Justification::centredLeft, false);

    g.setColour (colours::creamDim);
    g.setFont (font (10.0f, false, 0.18f));
    g.drawText (juce::String::fromUTF8 (body.subtitle),
                juce::Rectangle<float> (54.0f, 66.0f, body.subtitleWidth, 14.0f),
                juce::Justification::centredLeft, false);

    // Grooves under the title, between the knob rows and above the footswitch.
    for (const float y : { 92.0f, 254.0f, 384.0f })
    {
        g.setColour (black.withAlpha ((juce::uint8) 0xb2));
        g.drawLine (34.0f, y, (float) (W - 34), y, 1.6f);
        g.setColour (white.withAlpha ((juce::uint8) 0x12));
        g.drawLine (34.0f, y + 1.5f, (float) (W - 34), y + 1.5f, 1.0f);
    }

    // Null for pedals without a right column.
    if (body.caption != nullptr)
        sectionTitle (g, body.captionArea, juce::String::fromUTF8 (body.caption));

    g.setColour (colours::creamDim);
    g.setFont (font (9.5f, true, 0.18f));
    // Placed between the status lamp, centred at W / 2 − 120, and the footswitch, which starts at
    // W / 2 − 34.
    g.drawText ("ON", juce::Rectangle<float> ((float) (W / 2 - 92), 422.0f, 40.0f, 12.0f),
                juce::Justification::centredLeft, false);

    g.setFont (font (10.0f, true, 0.28f));
    g.drawText ("VELLMARK AUDIO", juce::Rectangle<float> ((float) (W - 240), 421.0f, 190.0f, 14.0f),
                juce::Justification::centredRight, false);

    // Specks cover the full given size at 55 % opacity; opacity is put back so later painting on g
    // is not faded.
    g.setOpacity (0.55f);
    g.drawImageAt (cachedTexture (texture::specks, width, height), 0, 0);
    g.setOpacity (1.0f);
}

void CachedPanelBody::paint (juce::Graphics& g, const PanelBody& body, int width, int height)
{
    // The lambda paints with this call's body and size.
    drawing.paint (g, width, height, [&] (juce::Graphics& painter) { paintPanelBody (painter, body, width, height); });
}

} // namespace pedal
