/*
 * Draws the stomp switch as a steel hexagonal nut under a round cap that shrinks and drops
 * slightly while the button is down; the highlighted state only brightens the cap.
 */
#include "pedal/Footswitch.h"

#include <cmath>

namespace pedal
{

Footswitch::Footswitch() : juce::Button ("Footswitch")
{
    // Each click flips the toggle state, which is what a button attachment reads and writes.
    setClickingTogglesState (true);
}

Footswitch::~Footswitch() = default;

void Footswitch::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float cx = centre.x;
    const float cy = centre.y;
    const auto black = juce::Colours::black;
    const auto white = juce::Colours::white;

    // Hexagonal nut, corners at 30°, 90°, … (y grows downwards).
    juce::Path nut;
    for (int i = 0; i < 6; ++i)
    {
        // Corners at 30° + 60° i with radius 31 give points at top and bottom and flat vertical
        // sides.
        const double theta = juce::degreesToRadians (30.0 + 60.0 * i);
        const juce::Point<float> corner (cx + (float) (31.0 * std::cos (theta)),
                                         cy + (float) (31.0 * std::sin (theta)));
        if (i == 0)
            nut.startNewSubPath (corner);
        else
            nut.lineTo (corner);
    }
    nut.closeSubPath();

    juce::DropShadow (black.withAlpha ((juce::uint8) 0xcc), 7, { 2, 3 }).drawForPath (g, nut);

    juce::ColourGradient steel (juce::Colour (0xffe4e6e9), cx - 25.0f, cy - 25.0f,
                                juce::Colour (0xff3d4046), cx + 25.0f, cy + 25.0f, false);
    steel.addColour (0.5, juce::Colour (0xff9a9fa5));
    g.setGradientFill (steel);
    g.fillPath (nut);

    g.setColour (black.withAlpha ((juce::uint8) 0x99));
    g.strokePath (nut, juce::PathStrokeType (1.0f));

    // The cap sinks while pressed.
    const float r = down ? 19.0f : 20.0f;
    const float dy = down ? 1.2f : 0.0f;

    g.setColour (black.withAlpha ((juce::uint8) 0xb2));
    // The shadow disc is 1.5 wider than the cap on each side and reaches 1 above but 2 below, so
    // it falls downward.
    g.fillEllipse (cx - r - 1.5f, cy - r - 1.0f + dy, 2.0f * r + 3.0f, 2.0f * r + 3.0f);

    const juce::Colour capLight (0xfff6f7f8);
    g.setGradientFill (juce::ColourGradient (highlighted ? capLight : capLight.withMultipliedBrightness (0.95f),
                                             cx - 0.5f * r, cy - 0.6f * r + dy,
                                             juce::Colour (0xff4a4d52), cx + r, cy + r + dy, true));
    g.fillEllipse (cx - r, cy - r + dy, 2.0f * r, 2.0f * r);

    // Machined rings.
    g.setColour (black.withAlpha ((juce::uint8) 0x1f));
    // Rings at a quarter, a half and three quarters of the cap radius move with the cap when it is
    // pressed.
    for (const float ring : { r / 4.0f, r / 2.0f, 3.0f * r / 4.0f })
        g.drawEllipse (cx - ring, cy + dy - ring, 2.0f * ring, 2.0f * ring, 0.6f);

    g.setColour (white.withAlpha ((juce::uint8) 0xb2));
    // A specular fleck up and left of centre, sized from r so it shrinks with the cap.
    g.fillEllipse (cx - 0.55f * r, cy - 0.62f * r + dy, 0.5f * r, 0.32f * r);
}

} // namespace pedal
