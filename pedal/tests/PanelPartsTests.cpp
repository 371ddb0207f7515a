// The parts every pedal panel shares: preset arithmetic, lamps, pores and
// the panel body.

#include "pedal/Footswitch.h"
#include "pedal/Light.h"
#include "pedal/PanelBody.h"
#include "pedal/PresetControls.h"
#include "ui/Colours.h"
#include "ui/ComboItems.h"
#include "ui/tests/Render.h"
#include "ui/tests/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

TEST (PresetControls, ArrowsAndBoxAcrossTheIntRange)
{
    struct Case { int current, count, previous, next, item; };
    const Case cases[] = {
        { 0, 8, 7, 1, 1 },
        { 7, 8, 6, 0, 8 },
        { 3, 8, 2, 4, 4 },
        { 8, 8, 7, 1, 0 },            // one past the end: arrows still land in range
        { INT_MAX, 8, 6, 0, 0 },      // 2147483647 + 1 must not overflow
        { -1, 8, 6, 0, 0 },
        { INT_MIN, 8, -1, -7, 0 },    // negative results select nothing
        { 0, 1, 0, 0, 1 },
        { 0, 0, -1, -1, 0 },          // no presets: no division
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + " of " + juce::String (c.count));
        EXPECT_EQ (pedal::wrapProgram ((long long) c.current + c.count - 1, c.count), c.previous);
        EXPECT_EQ (pedal::wrapProgram ((long long) c.current + 1, c.count), c.next);
        EXPECT_EQ (vellui::itemIdFor (c.current, c.count), c.item);
    }
}

// Alpha of the lamp's halo at `offset` px right of the centre, where only the
// halo can reach.
int haloAlpha (bool glow, float level, int offset)
{
    pedal::Light light (glow);
    const int size = glow ? 100 : 20;
    light.setBounds (0, 0, size, size);
    light.level = level;
    return vellui::test::render (light).getPixelAt (size / 2 + offset, size / 2).getAlpha();
}

TEST (Light, HaloOnlyWhenLit)
{
    struct Case { bool glow; float level; int offset; bool halo; };
    const Case cases[] = {
        { true, 0.0f, 26, false },
        { true, 0.01f, 26, false },
        { true, 0.1f, 26, true },
        { true, 1.0f, 26, true },
        { true, 1.0f, 45, false },   // the halo ends 44 px out
        { false, 0.05f, 7, false },
        { false, 0.06f, 7, true },
        { false, 1.0f, 7, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.glow ? "glow " : "indicator ") + juce::String (c.level));
        EXPECT_EQ (haloAlpha (c.glow, c.level, c.offset) > 0, c.halo);
    }

    // Full level: the halo fades linearly from 0.32 × 255 at the centre.
    EXPECT_NEAR (haloAlpha (true, 1.0f, 26), 0x52 * 18 / 44, 3);
}

TEST (Light, LensIsDarkWhenOffAndAmberWhenLit)
{
    // The lens's upper colour, just beside the centre of the jewel lamp's
    // lens gradient (1.6 px up and left of the middle), between two facets
    // and below the glint. The gradient has moved a few steps towards its
    // lower colour there; the indicator's lens is one flat colour.
    struct Case { bool glow; float level; juce::Colour lens; };
    const Case cases[] = {
        { true, 0.0f, juce::Colour (0xff3a1a05) },
        { true, 1.0f, vellui::colours::amber.interpolatedWith (juce::Colour (0xfffff0c8), 0.35f) },
        { false, 0.0f, juce::Colour (0xff3a1a05) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.glow ? "glow " : "indicator ") + juce::String (c.level));
        pedal::Light light (c.glow);
        const int size = c.glow ? 100 : 20;
        light.setBounds (0, 0, size, size);
        light.level = c.level;
        const auto pixel = c.glow ? vellui::test::render (light).getPixelAt (47, 48)
                                  : vellui::test::render (light).getPixelAt (10, 10);
        EXPECT_EQ (pixel.getAlpha(), 0xff);
        EXPECT_NEAR (pixel.getRed(), c.lens.getRed(), 10);
        EXPECT_NEAR (pixel.getGreen(), c.lens.getGreen(), 10);
        EXPECT_NEAR (pixel.getBlue(), c.lens.getBlue(), 10);
    }
}

TEST (Light, ShowRepaintsOnlyOnAVisibleChange)
{
    struct Step { float target; float level; bool repainted; };
    const Step steps[] = {
        { 0.005f, 0.0f, false },
        { 0.5f, 0.5f, true },
        { 0.509f, 0.5f, false },
        { 0.495f, 0.5f, false },
        { 0.52f, 0.52f, true },
        { 0.0f, 0.0f, true },
    };

    pedal::Light light (false);
    light.setBounds (0, 0, 20, 20);
    light.setVisible (true); // a hidden component asks for no repaint
    auto* recorder = new vellui::test::RepaintRecorder();
    light.setCachedComponentImage (recorder);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.target);
        recorder->forget();
        light.show (step.target);
        EXPECT_EQ (light.level, step.level);
        EXPECT_EQ (recorder->repainted(), step.repainted);
    }
}

TEST (Footswitch, CapSinksWhilePressed)
{
    pedal::Footswitch footswitch;
    footswitch.setBounds (0, 0, 68, 68);
    EXPECT_EQ (footswitch.getName(), "Footswitch");
    EXPECT_TRUE (footswitch.getClickingTogglesState());

    auto paint = [&] (bool down) {
        return vellui::test::render (68, 68, [&] (juce::Graphics& g) { footswitch.paintButton (g, false, down); });
    };
    const auto up = paint (false);
    const auto down = paint (true);

    // The glint (the brightest spot above the centre) sits 0.62 r above the
    // cap's centre: r one smaller and 1.2 px lower when pressed.
    auto glintRow = [] (const juce::Image& image) {
        int row = 0;
        for (int y = 10; y < 34; ++y)
            if (image.getPixelAt (29, y).getBrightness() > image.getPixelAt (29, row).getBrightness())
                row = y;
        return row;
    };
    EXPECT_GT (glintRow (down), glintRow (up));
    EXPECT_FALSE (vellui::test::identical (up, down));
}

TEST (PanelBody, PoresPerArea)
{
    EXPECT_EQ (pedal::poresFor (830, 500), 1185);
    EXPECT_EQ (pedal::poresFor (650, 500), 928);
    EXPECT_EQ (pedal::poresFor (18, 19), 0);
    EXPECT_EQ (pedal::poresFor (350, 1), 1);
}

TEST (PanelBody, PaintsTheSamePixelsEveryTime)
{
    pedal::PanelBody body;
    body.designWidth = 650;
    body.pores = pedal::poresFor (650, 500);
    body.title = "VELLMARK TEST";
    body.subtitle = "A  /  B";
    body.caption = "MODE";
    body.captionArea = { 430.0f, 266.0f, 142.0f, 14.0f };

    auto paint = [&] { return vellui::test::render (650, 500, [&] (juce::Graphics& g) { pedal::paintPanelBody (g, body, 650, 500); }); };
    const auto first = paint();
    EXPECT_TRUE (vellui::test::identical (first, paint()));
    vellui::test::keepForViewing (first, "pedal-body");

    // Opaque everywhere; lettering in cream on the dark face.
    EXPECT_EQ (vellui::test::opaqueBounds (first, 254), first.getBounds());
    const auto face = first.getPixelAt (320, 240);
    EXPECT_LT (face.getBrightness(), 0.25f);
}

TEST (PanelBody, CachedCopyMatchesDirectPaintAtEveryScale)
{
    pedal::PanelBody body;
    body.pores = pedal::poresFor (640, 500);
    body.title = "VELLMARK TEST";

    struct Case
    {
        float scale;
        int top;    // window pixels above the panel
        int within; // levels a channel may differ by
    };

    // A panel 30 px below the window's top starts between two device pixels
    // at display scales 1.25 and 1.75; JUCE may then round a gradient or a
    // texture one step differently, but the grooves and letters stay sharp.
    for (const auto c : { Case { 1.0f, 0, 0 }, Case { 1.5f, 0, 0 }, Case { 0.5f, 0, 0 }, Case { 1.25f, 30, 2 },
                          Case { 1.75f, 30, 2 } })
    {
        SCOPED_TRACE (juce::String (c.scale) + " scale, " + juce::String (c.top) + " px from the top");
        const int w = juce::roundToInt (640 * c.scale);
        const int h = juce::roundToInt ((500 + c.top) * c.scale);
        auto scaled = [&] (auto&& paint) {
            return vellui::test::render (w, h, [&] (juce::Graphics& g) {
                g.addTransform (juce::AffineTransform::scale (c.scale));
                g.setOrigin ({ 0, c.top });
                g.reduceClipRegion (0, 0, 640, 500); // as the panel's own bounds do
                paint (g);
            });
        };

        juce::Component owner;
        pedal::CachedPanelBody cached { owner };
        const auto direct = scaled ([&] (juce::Graphics& g) { pedal::paintPanelBody (g, body, 640, 500); });
        const auto first = scaled ([&] (juce::Graphics& g) { cached.paint (g, body, 640, 500); });
        const auto again = scaled ([&] (juce::Graphics& g) { cached.paint (g, body, 640, 500); });
        EXPECT_TRUE (vellui::test::identical (first, again));
        EXPECT_EQ (cached.draws(), 1);

        // Painted at the device's pixel size, the copy lands pixel for pixel.
        const int difference = vellui::test::maxChannelDifference (direct, first);
        EXPECT_GE (difference, 0) << "sizes differ";
        EXPECT_LE (difference, c.within);
    }
}

} // namespace
