/*
 * Draws the panel's controls: raised text buttons that glow amber when on, value bubbles without a
 * pointer, and a knurled rotary knob whose ring, skirt, cap and pointer all scale from one radius.
 * The constructor sets the colours that JUCE's own drawing code reads for bubbles, tooltips and
 * buttons; the two free functions add popup-menu and combo-box colours that each editor applies
 * itself. All text here goes through font(), so sizes and kerning match the rest of the panel.
 */
#include "ui/LookAndFeel.h"

#include "ui/Colours.h"
#include "ui/Font.h"

#include <cmath>

namespace vellui
{
namespace
{

// Used both as the bubble colour ID and directly in drawBubble, so the two agree.
const juce::Colour bubbleBackground { 0xf0101010 };

// Alpha is 0 to 255, cast to a byte.
juce::Colour black (int alpha) { return juce::Colours::black.withAlpha ((juce::uint8) alpha); }
juce::Colour white (int alpha) { return juce::Colours::white.withAlpha ((juce::uint8) alpha); }

juce::Path arc (float cx, float cy, float radius, float from, float to)
{
    juce::Path p;
    // Angles run clockwise from 12 o'clock; true starts a new subpath.
    p.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return p;
}

juce::Rectangle<float> circle (float cx, float cy, float radius)
{
    return { cx - radius, cy - radius, 2.0f * radius, 2.0f * radius };
}

} // namespace

LookAndFeel::LookAndFeel()
{
    setColour (juce::BubbleComponent::backgroundColourId, bubbleBackground);
    setColour (juce::BubbleComponent::outlineColourId, colours::amber.withAlpha ((juce::uint8) 0x99));
    setColour (juce::TooltipWindow::textColourId, colours::cream);
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2b2826));
    setColour (juce::TextButton::buttonOnColourId, colours::amber);
    setColour (juce::TextButton::textColourOffId, colours::cream);
    setColour (juce::TextButton::textColourOnId, juce::Colours::black);
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const float w = (float) button.getWidth();
    const float h = (float) button.getHeight();
    // Inset 2 pixels on every side, with sizes clamped at zero for buttons under 4 pixels.
    const juce::Rectangle<float> r (2.0f, 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f));
    const bool on = button.getToggleState();

    juce::Path body;
    body.addRoundedRectangle (r, 3.0f);

    // A pressed button sits flush with the panel: no shadow.
    if (! down)
        juce::DropShadow (black (0xb2), 5, { 2, 2 }).drawForPath (g, body);

    juce::Colour top, bottom;

    // A toggled-on button gets an amber gradient; the colour passed in is never used.
    if (on)
    {
        top = colours::amber.brighter (0.15f);
        bottom = colours::amber.darker (0.35f);
    }
    else
    {
        const juce::Colour face (0xff353235);
        top = highlighted ? face.brighter (0.1f) : face;
        bottom = juce::Colour (0xff141315);
    }

    // Vertical gradient from the inset top at y = 2 to the inset bottom at h − 2.
    g.setGradientFill (juce::ColourGradient (top, 2.0f, 2.0f, bottom, 2.0f, h - 2.0f, false));
    g.fillPath (body);

    g.setColour (white (on ? 0x73 : 0x29));
    // Thin highlight 0.8 pixels inside the top edge, brighter when the button is on.
    g.drawLine (5.0f, 2.8f, w - 5.0f, 2.8f, 1.0f);

    g.setColour (black (0xbf));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);

    if (on)
    {
        g.setColour (colours::amber.withAlpha ((juce::uint8) 0x2e));
        // The glow reaches 3 pixels past the body, with its corner radius grown to match.
        g.fillRoundedRectangle (r.expanded (3.0f), 5.0f);
    }
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Dark brown on an amber face, cream on a dark one.
    g.setColour (button.getToggleState() ? juce::Colour (0xff1a1006) : colours::cream);
    g.setFont (font (11.5f, true, 0.08f));

    // The text area is inset 4 pixels at the sides and 2 at top and bottom, clamped at zero.
    const auto area = juce::Rectangle<int> (4, 2, juce::jmax (0, button.getWidth() - 8),
                                            juce::jmax (0, button.getHeight() - 4));
    // The text is kept to one line and squeezed to fit instead of wrapping.
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1, 0.0f);
}

void LookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>&,
                              const juce::Rectangle<float>& body)
{
    // No pointer towards the knob: just the rounded body.
    g.setColour (bubbleBackground);
    g.fillRoundedRectangle (body, 4.0f);

    g.setColour (colours::amber.withAlpha ((juce::uint8) 0xb2));
    // Shrinking by half a pixel puts the 1-pixel outline on whole pixels inside the body.
    g.drawRoundedRectangle (body.reduced (0.5f), 4.0f, 1.0f);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                    float startAngle, float endAngle, juce::Slider&)
{
    // Half the shorter side less 11 pixels for the shadows; Knob's 64-pixel square gives R = 21.
    const float R = (float) juce::jmin (width, height) / 2.0f - 11.0f;
    const float cx = (float) x + (float) width / 2.0f;
    const float cy = (float) y + (float) height / 2.0f;
    // Pointer angle: position 0.5 on a 225° to 495° sweep gives 360°, straight up.
    const float a = startAngle + position * (endAngle - startAngle);
    const float rc = 0.76f * R; // top of the skirt
    const float rk = 0.47f * R; // cap
    const float twoPi = juce::MathConstants<float>::twoPi;

    // Disc and its shadows.
    juce::Path disc;
    disc.addEllipse (circle (cx, cy, R));
    // A wide, soft shadow and a tight, darker one give depth.
    juce::DropShadow (black (0xbf), 9, { 4, 5 }).drawForPath (g, disc);
    juce::DropShadow (black (0x80), 3, { 1, 2 }).drawForPath (g, disc);

    g.setColour (juce::Colour (0xff0b0b0c));
    g.fillPath (disc);

    // Knurled ring: the segments turn with the value, the light stays at the
    // upper left.
    for (int i = 0; i < 36; ++i)
    {
        // Each of the 36 segments starts 10° after the last and turns with the value angle a.
        const float t = a + (float) i * twoPi / 36.0f;
        // 0.0959931 rad is 5.5°, so each segment fills 5.5° of its 10° and leaves a groove.
        const float t2 = t + 0.0959931f;

        juce::Path segment;
        segment.addCentredArc (cx, cy, R - 0.6f, R - 0.6f, 0.0f, t, t2, true);
        // The inner arc runs backwards, so the two arcs enclose one ring segment between R − 0.6
        // and rc.
        segment.addCentredArc (cx, cy, rc, rc, 0.0f, t2, t, false);
        segment.closeSubPath();

        // Brightest where t = π/2 − 2.35 ≈ −45° (upper left) whatever the value; the shade runs
        // from 0.18 to 1, so the grey runs from 0.14 to 0.55.
        const float shade = juce::jmax (std::cos (t - juce::MathConstants<float>::halfPi + 2.35f), 0.0f) * 0.82f + 0.18f;
        g.setColour (juce::Colour::greyLevel (0.05f + 0.5f * juce::jlimit (0.0f, 1.0f, shade)));
        g.fillPath (segment);
    }

    // Rim light and shade.
    g.setColour (white (0x47));
    // The light rim covers the upper left and the dark rim the lower right, matching the ring's
    // light.
    g.strokePath (arc (cx, cy, R - 0.5f, -2.9f, -1.0f), juce::PathStrokeType (1.0f));
    g.setColour (black (0xb2));
    g.strokePath (arc (cx, cy, R - 0.5f, 0.6f, 2.6f), juce::PathStrokeType (1.2f));

    // Skirt top.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c2b2d), cx - 0.7f * rc, cy - 0.7f * rc,
                                             juce::Colour (0xff070708), cx + 0.7f * rc, cy + 0.8f * rc, false));
    g.fillEllipse (circle (cx, cy, rc));

    g.setColour (white (0x29));
    g.strokePath (arc (cx, cy, rc, -2.8f, -1.0f), juce::PathStrokeType (0.8f));

    // Cap.
    juce::ColourGradient capFill (juce::Colour (0xffe4e6e8), cx - 0.8f * rk, cy - 0.9f * rk,
                                  juce::Colour (0xff6c7076), cx + 0.7f * rk, cy + 0.9f * rk, false);
    // A mid-grey stop at 0.45 keeps the cap from fading evenly from light to dark.
    capFill.addColour (0.45, juce::Colour (0xffaeb2b7));
    g.setGradientFill (capFill);
    g.fillEllipse (circle (cx, cy, rk));

    // Machined rings.
    for (int k = 1; k <= 6; ++k)
    {
        g.setColour ((k % 2) == 1 ? white (0x0f) : black (0x0f));
        // Six rings at radii rk/7 to 6rk/7, alternating faint white and faint black.
        g.drawEllipse (circle (cx, cy, (float) k * rk / 7.0f), 0.6f);
    }

    // Glare across the cap.
    {
        // Restores the clip after the glare, so later drawing is not confined to the cap.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path cap;
        cap.addEllipse (circle (cx, cy, rk));
        g.reduceClipRegion (cap);

        const auto clear = juce::Colours::white.withAlpha ((juce::uint8) 0);
        // Lower left to upper right, clear everywhere except a white band around 0.5.
        juce::ColourGradient glare (clear, cx - rk, cy + rk, clear, cx + rk, cy - rk, false);
        glare.addColour (0.42, clear);
        glare.addColour (0.5, white (0x59));
        glare.addColour (0.58, clear);
        g.setGradientFill (glare);
        g.fillRect (circle (cx, cy, rk));
    }

    g.setColour (black (0x8c));
    g.drawEllipse (circle (cx, cy, rk), 0.8f);

    // Pointer, from just inside the skirt's edge down to the cap.
    juce::Path pointer;
    // Built pointing up from the origin: its top sits at −(rc − 1) and its bottom at −(rk + 0.5),
    // half a pixel outside the cap.
    pointer.addRoundedRectangle (-1.25f, -(rc - 1.0f), 2.5f, rc - rk - 1.5f, 1.0f);

    g.setColour (black (0x99));
    // The shadow copy is moved 0.6 right and 0.8 down before the light copy is drawn over it.
    g.fillPath (pointer, juce::AffineTransform::rotation (a).translated (cx + 0.6f, cy + 0.8f));
    g.setColour (juce::Colour (0xfff2ece0));
    g.fillPath (pointer, juce::AffineTransform::rotation (a).translated (cx, cy));
}

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return font (13.0f, true, 0.0f);
}

void applyEditorStyling (LookAndFeel& lnf)
{
    // Menus get dark backgrounds and an amber highlight with black text.
    lnf.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff141312));
    lnf.setColour (juce::PopupMenu::textColourId, colours::cream);
    lnf.setColour (juce::PopupMenu::highlightedBackgroundColourId, colours::amber);
    lnf.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::black);
}

void applyComboBoxStyling (juce::ComboBox& box)
{
    // Cream text and outline on near-black, with an amber arrow.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff0f0f0f));
    box.setColour (juce::ComboBox::textColourId, colours::cream);
    box.setColour (juce::ComboBox::outlineColourId, colours::cream.withAlpha ((juce::uint8) 0x4c));
    box.setColour (juce::ComboBox::arrowColourId, colours::amber);
}

} // namespace vellui
