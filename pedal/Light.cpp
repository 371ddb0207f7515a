/*
 * Paints a lamp at brightness level. Without glow it is a small dot blending from dark brown to
 * bright amber under a faint halo. With glow it is a jewel lamp with a radial halo, metal bezel,
 * lens and facets. show() decides when a repaint is needed.
 */
#include "pedal/Light.h"

#include "ui/Colours.h"

#include <cmath>

namespace pedal
{

Light::Light (bool glowing) : glow (glowing)
{
    // Clicks pass through to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
}

Light::~Light() = default;

void Light::show (float target)
{
    // Timer calls with an unchanged level cost no repaint; a drift of 0.005 shows only once the
    // gap from the shown level passes 0.01.
    if (std::abs (target - level) > 0.01f)
    {
        level = target;
        repaint();
    }
}

void Light::paint (juce::Graphics& g)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float cx = centre.x;
    const float cy = centre.y;
    const float l = level;
    const auto amber = vellui::colours::amber;
    const auto black = juce::Colours::black;
    const auto white = juce::Colours::white;

    if (! glow)
    {
        g.setColour (black.withAlpha ((juce::uint8) 0xb2));
        g.fillEllipse (cx - 5.5f, cy - 5.5f, 11.0f, 11.0f);

        g.setColour (juce::Colour (0xff3a1a05).interpolatedWith (amber.brighter (0.3f), l));
        g.fillEllipse (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);

        // The small halo, radius 8.8, appears only above 0.05 and fades in with l.
        if (l > 0.05f)
        {
            g.setColour (amber.withAlpha (0.35f * l));
            g.fillEllipse (cx - 8.8f, cy - 8.8f, 17.6f, 17.6f);
        }
        return;
    }

    // A halo of radius 44, which needs bounds as large as the 100 × 100 the editor gives the
    // status lamp.
    if (l > 0.01f)
    {
        g.setGradientFill (juce::ColourGradient (amber.withAlpha (0.32f * l), cx, cy,
                                                 amber.withAlpha (0.0f), cx + 44.0f, cy, true));
        g.fillEllipse (cx - 44.0f, cy - 44.0f, 88.0f, 88.0f);
    }

    // Bezel.
    juce::Path bezel;
    bezel.addEllipse (cx - 12.0f, cy - 12.0f, 24.0f, 24.0f);
    juce::DropShadow (black.withAlpha ((juce::uint8) 0xbf), 6, { 2, 3 }).drawForPath (g, bezel);
    juce::ColourGradient metal (juce::Colour (0xffeef0f2), cx - 8.0f, cy - 8.0f,
                                juce::Colour (0xff3c3f44), cx + 8.0f, cy + 8.0f, false);
    metal.addColour (0.5, juce::Colour (0xff8f949a));
    g.setGradientFill (metal);
    g.fillPath (bezel);

    // Socket.
    g.setColour (black.withAlpha ((juce::uint8) 0xcc));
    g.fillEllipse (cx - 8.8f, cy - 8.8f, 17.6f, 17.6f);

    // Lens.
    const auto top = juce::Colour (0xff3a1a05).interpolatedWith (amber.interpolatedWith (juce::Colour (0xfffff0c8), 0.35f * l), l);
    const auto bottom = juce::Colour (0xff261103).interpolatedWith (amber.darker (0.6f), l);
    g.setGradientFill (juce::ColourGradient (top, cx - 1.6f, cy - 1.6f, bottom, cx + 8.0f, cy + 8.0f, true));
    g.fillEllipse (cx - 8.0f, cy - 8.0f, 16.0f, 16.0f);

    // Facets.
    g.setColour (black.withAlpha ((juce::uint8) 0x1f));
    for (int i = 0; i < 6; ++i)
    {
        // Six facet lines every 60°, each running from the centre to the lens edge at radius 8.
        const double theta = juce::degreesToRadians (60.0 * i);
        g.drawLine (cx, cy, cx + (float) (8.0 * std::cos (theta)), cy + (float) (8.0 * std::sin (theta)), 0.5f);
    }

    g.setColour (white.withAlpha ((juce::uint8) 0x8c));
    g.fillEllipse (cx - 4.96f, cy - 5.44f, 4.4f, 3.04f);
}

} // namespace pedal
