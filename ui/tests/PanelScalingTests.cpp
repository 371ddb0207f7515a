#include "ui/PanelScaling.h"
#include "tests/support/ParameterHost.h"

#include <gtest/gtest.h>

namespace
{

using vellmark::test::ParameterHost;

// An editor as every program builds one: resizable around its design size,
// its one panel fitted to the window on every resize.
struct Window : juce::AudioProcessorEditor
{
    Window (juce::AudioProcessor& p, int w, int h) : juce::AudioProcessorEditor (p), designWidth (w), designHeight (h)
    {
        addAndMakeVisible (panel);
        vellui::makeResizable (*this, sizeLimits, designWidth, designHeight);
    }

    void resized() override { vellui::fitPanel (panel, *this, designWidth, designHeight); }

    const int designWidth, designHeight;
    vellui::PanelConstrainer sizeLimits { *this };
    juce::Component panel;
};

} // namespace

TEST (PanelScaling, WindowStaysBetweenHalfAndTwiceTheDesignAtItsAspect)
{
    struct Case
    {
        int designWidth, designHeight;
        juce::Rectangle<int> asked, got;
        float scale;
    };

    const Case cases[] {
        { 830, 500, { 0, 0, 830, 500 }, { 0, 0, 830, 500 }, 1.0f },
        { 830, 500, { 0, 0, 10000, 10000 }, { 0, 0, 1660, 1000 }, 2.0f },   // at most twice
        { 830, 500, { 0, 0, 1, 1 }, { 0, 0, 415, 250 }, 0.5f },             // at least half
        { 830, 500, { 0, 0, 1245, 750 }, { 0, 0, 1245, 750 }, 1.5f },
        { 830, 500, { 0, 0, 1200, 500 }, { 0, 0, 1200, 723 }, 1200.0f / 830.0f }, // the aspect holds
        { 640, 500, { 0, 0, 960, 700 }, { 0, 0, 960, 750 }, 1.5f },
        { 640, 500, { 0, 0, 100, 100 }, { 0, 0, 320, 250 }, 0.5f },
        { 1100, 548, { 0, 0, 5000, 5000 }, { 0, 0, 2200, 1096 }, 2.0f },
        { 1200, 600, { 0, 0, 1200, 450 }, { 0, 0, 900, 450 }, 0.75f },
        { 1200, 600, { 0, 0, 300, 150 }, { 0, 0, 600, 300 }, 0.5f },
    };

    ParameterHost host ({});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.designWidth) + " x " + juce::String (c.designHeight) + ", asked "
                      + c.asked.toString());
        Window window (host, c.designWidth, c.designHeight);
        EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, c.designWidth, c.designHeight));
        EXPECT_TRUE (window.isResizable());

        window.setBoundsConstrained (c.asked);
        EXPECT_EQ (window.getBounds().withZeroOrigin(), c.got); // the constrainer may move it
        EXPECT_EQ (window.panel.getBounds(), juce::Rectangle<int> (0, 0, c.designWidth, c.designHeight));
        EXPECT_NEAR (window.panel.getTransform().mat00, c.scale, 1e-5f);
        EXPECT_NEAR (window.panel.getTransform().mat11, c.scale, 1e-5f);
        EXPECT_EQ (window.panel.getTransform().mat02, 0.0f);
        EXPECT_EQ (window.panel.getTransform().mat12, 0.0f);
    }
}

TEST (PanelScaling, PanelTakesTheSmallerRatioAndKeepsItsLastScaleAtNoSize)
{
    ParameterHost host ({});
    Window window (host, 830, 500);

    // Wider or taller than the design: the smaller ratio, at the top left.
    window.setSize (1245, 500);
    EXPECT_EQ (window.panel.getTransform(), juce::AffineTransform::scale (1.0f));
    window.setSize (830, 750);
    EXPECT_EQ (window.panel.getTransform(), juce::AffineTransform::scale (1.0f));

    // No size, or no height: the last scale stays rather than one without
    // an inverse for mapping the mouse.
    window.setSize (1245, 750);
    window.setSize (0, 0);
    EXPECT_EQ (window.panel.getTransform(), juce::AffineTransform::scale (1.5f));
    window.setSize (830, 0);
    EXPECT_EQ (window.panel.getTransform(), juce::AffineTransform::scale (1.5f));
}
