/*
 * Checks the look-and-feel by having it draw into images and then reading back pixels: buttons on,
 * off, hovered and pressed, the knob body, the value bubble and its font, and the colours that it
 * and the styling helpers set. Each test makes its own LookAndFeel. render draws either a whole
 * component or a lambda into an image of the given size. Pictures worth a look are kept with
 * keepForViewing at a zoom factor.
 */
#include "ui/Colours.h"
#include "ui/LookAndFeel.h"
#include "ui/tests/Render.h"

#include <gtest/gtest.h>

namespace
{

using vellui::test::render;

// Draws only the button's body, without its label, so states can be compared pixel for pixel; none
// of the assertions read back the red passed in.
juce::Image buttonBackground (vellui::LookAndFeel& lnf, juce::TextButton& button, bool highlighted, bool down)
{
    return render (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) {
        lnf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
    });
}

TEST (LookAndFeel, ToggledButtonsAreAmberHoverOrNot)
{
    vellui::LookAndFeel lnf;
    juce::TextButton button ("SYNC");
    // render (button) draws through the button's own look-and-feel, so it is set here and cleared
    // at the end.
    button.setLookAndFeel (&lnf);
    button.setBounds (0, 0, 82, 30);
    button.setClickingTogglesState (true);
    // Only the toggle state is set here; the mouse never hovers, yet the body comes out amber.
    button.setToggleState (true, juce::dontSendNotification);

    const auto on = render (button);
    vellui::test::keepForViewing (on, "button_on", 4);

    // Mid-body: between amber brightened (0xffffb053) and darkened (0xffbc7a2a).
    const auto body = on.getPixelAt (8, 20);
    // Pixel (8, 20) lies in the lower half of the 30 px body. Each channel must lie between the
    // darkened and brightened amber, and red must exceed blue by more than 120, which keeps the
    // colour warm rather than grey.
    EXPECT_GE (body.getRed(), 0xbc);
    EXPECT_GE (body.getGreen(), 0x7a);
    EXPECT_LE (body.getGreen(), 0xb0);
    EXPECT_LE (body.getBlue(), 0x53);
    EXPECT_GT (body.getRed() - body.getBlue(), 120);

    // While toggled on, the highlighted and plain backgrounds are identical, so hovering leaves an
    // amber button unchanged.
    EXPECT_TRUE (vellui::test::identical (buttonBackground (lnf, button, true, false),
                                          buttonBackground (lnf, button, false, false)));

    // Off: dark grey, lightened only while the mouse is over it.
    button.setToggleState (false, juce::dontSendNotification);
    const auto off = render (button);
    vellui::test::keepForViewing (off, "button_off", 4);
    const auto offBody = off.getPixelAt (8, 20);
    EXPECT_LT (offBody.getRed(), 0x40);
    // Red must stay within 6 of blue, which makes the colour a neutral grey, and below 0x40, which
    // keeps it dark.
    EXPECT_NEAR (offBody.getRed(), offBody.getBlue(), 6);

    const auto plain = buttonBackground (lnf, button, false, false);
    const auto hovered = buttonBackground (lnf, button, true, false);
    // The sample is taken near the top (y 6), where hovering makes the body brighter than when it
    // is plain.
    EXPECT_GT (hovered.getPixelAt (8, 6).getBrightness(), plain.getPixelAt (8, 6).getBrightness());

    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, PressedButtonsCastNoShadow)
{
    vellui::LookAndFeel lnf;
    juce::TextButton button ("<");
    button.setBounds (0, 0, 28, 28);

    // The body ends 2 px inside the bounds; only a shadow reaches further.
    const auto up = buttonBackground (lnf, button, false, false);
    const auto down = buttonBackground (lnf, button, false, true);
    // When the button is up, column 27 and row 27 still have some alpha, which can only come from
    // the shadow.
    EXPECT_GT (up.getPixelAt (27, 14).getAlpha(), 0);
    EXPECT_GT (up.getPixelAt (14, 27).getAlpha(), 0);

    // When pressed, all 28 pixels of the last column and of the last row must be fully
    // transparent.
    for (int i = 0; i < 28; ++i)
    {
        EXPECT_EQ (down.getPixelAt (27, i).getAlpha(), 0) << i;
        EXPECT_EQ (down.getPixelAt (i, 27).getAlpha(), 0) << i;
    }
}

TEST (LookAndFeel, KnobBodyCentredInAnyBox)
{
    vellui::LookAndFeel lnf;
    juce::Slider slider;

    // The sweep is fixed at 1.25π to 2.75π (1.5π in all); only the box and the position change
    // between calls.
    const auto body = [&] (juce::Rectangle<int> box, float position) {
        return render (200, 140, [&] (juce::Graphics& g) {
            lnf.drawRotarySlider (g, box.getX(), box.getY(), box.getWidth(), box.getHeight(), position,
                                  1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, slider);
        });
    };

    // The same 21-px body about (82, 52) whatever the box's longer side.
    const auto square = body ({ 50, 20, 64, 64 }, 0.3f);
    // A box of 22 + 120 / 2 and 20 + 64 / 2 has the same centre, (82, 52), as the square box and
    // the tall box.
    EXPECT_TRUE (vellui::test::identical (square, body ({ 22, 20, 120, 64 }, 0.3f)));
    EXPECT_TRUE (vellui::test::identical (square, body ({ 50, -8, 64, 120 }, 0.3f)));

    // Disc of radius 21: opaque just inside, shadow only (partly transparent) just outside on the upper left.
    EXPECT_EQ (square.getPixelAt (82 - 19, 52).getAlpha(), 255);
    // The point (59, 47) lies about 23.5 px from the centre, just outside the radius of 21.
    EXPECT_LT (square.getPixelAt (82 - 23, 52 - 5).getAlpha(), 255);

    // Only the value turns the body: the cap's centre stays put.
    const auto start = body ({ 50, 20, 64, 64 }, 0.0f);
    const auto end = body ({ 50, 20, 64, 64 }, 1.0f);
    EXPECT_FALSE (vellui::test::identical (start, end));
    // The ends of the sweep give different images, yet the centre pixel keeps the same ARGB value.
    EXPECT_EQ (start.getPixelAt (82, 52).getARGB(), end.getPixelAt (82, 52).getARGB());

    vellui::test::keepForViewing (square, "knob_body", 4);
}

TEST (LookAndFeel, BubbleHasNoPointerAndPopupFontIsBold)
{
    vellui::LookAndFeel lnf;
    juce::Slider slider;
    const auto popup = lnf.getSliderPopupFont (slider);
    EXPECT_FLOAT_EQ (popup.getHeight(), 13.0f);
    EXPECT_TRUE (popup.isBold());

    // BubbleComponent's content methods are pure virtual, so they are given empty bodies here;
    // drawBubble is then called directly.
    struct Bubble : juce::BubbleComponent
    {
        void getContentSize (int& w, int& h) override { w = h = 10; }
        void paintContent (juce::Graphics&, int, int) override {}
    } bubble;
    const auto image = render (80, 40, [&] (juce::Graphics& g) {
        // The tip at (40, 39) lies below the body, which ends at y 25, so any pointer would show
        // outside the body's rectangle.
        lnf.drawBubble (g, bubble, { 40.0f, 39.0f }, { 10.0f, 5.0f, 60.0f, 20.0f });
    });
    vellui::test::keepForViewing (image, "bubble", 4);

    // Nothing outside the body, not even towards the tip.
    EXPECT_EQ (vellui::test::opaqueBounds (image), juce::Rectangle<int> (10, 5, 60, 20));

    // Inside, the dark background that the value is read on: 0xf0101010.
    const auto inside = image.getPixelAt (40, 15);
    EXPECT_EQ (inside.getAlpha(), 0xf0);
    for (auto channel : { inside.getRed(), inside.getGreen(), inside.getBlue() })
        EXPECT_NEAR (channel, 0x10, 1);
}

TEST (LookAndFeel, EditorStylingColours)
{
    vellui::LookAndFeel lnf;
    // These colours are there from construction, before any styling helper runs.
    EXPECT_EQ (lnf.findColour (juce::TextButton::buttonOnColourId), vellui::colours::amber);
    EXPECT_EQ (lnf.findColour (juce::BubbleComponent::outlineColourId).getARGB(), 0x99ffa53au);

    // Adds the popup menu's colours to the same look-and-feel object.
    vellui::applyEditorStyling (lnf);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff141312u);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId), vellui::colours::amber);

    juce::ComboBox box;
    // Sets its colours on the box itself, which is why they are read back from the box.
    vellui::applyComboBoxStyling (box);
    EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId).getARGB(), 0x4ce9dcc0u);
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), vellui::colours::amber);
}

} // namespace
