#include "ui/CachedDrawing.h"
#include "ui/WoodPanel.h"
#include "ui/tests/Render.h"
#include "ui/tests/RepaintRecorder.h"

#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// A clock the test steps itself. Time passes within a paint by busy(), and
// with the message loop running by runFor(), which first goes on after the
// paint in hand and then makes each call that falls due, at its time. It
// starts shortly before the count wraps round, so that a drag crosses it.
struct ManualClock final : vellui::SettleClock
{
    juce::uint32 time = 0u - 100u;
    juce::uint32 dueAt = 0;
    std::function<void()> due, resumed;

    juce::uint32 now() const override { return time; }

    void callAfter (int ms, std::function<void()> call) override
    {
        dueAt = time + (juce::uint32) std::max (1, ms); // as a timer, never at once
        due = std::move (call);
    }

    void callWhenLoopResumes (std::function<void()> call) override { resumed = std::move (call); }

    void busy (int ms) { time += (juce::uint32) ms; }

    void runFor (int ms)
    {
        if (auto call = std::exchange (resumed, {}))
            call();

        const auto end = time + (juce::uint32) ms;

        while (due && (int) (end - dueAt) >= 0)
        {
            if ((int) (dueAt - time) > 0)
                time = dueAt;

            std::exchange (due, {})();
        }

        time = end;
    }
};

// `paint` of a w × h drawing at `scale` device pixels per drawing pixel, into
// an image of the device's pixels.
template <typename Paint>
juce::Image atScale (float scale, int w, int h, Paint&& paint)
{
    return vellui::test::render (juce::roundToInt (w * scale), juce::roundToInt (h * scale), [&] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
    });
}

// Kept at the device's pixel size, the copy lands pixel for pixel on what
// drawing directly gives, at odd scales too. Where the drawing's top falls
// between two device pixels (a panel 30 px below the window's top at display
// scale 1.25 or 1.75) it still lands on whole pixels, not resampled: JUCE
// may then round a gradient or a texture one step differently. It is drawn
// once per size and place, and counted with the drawings of the window the
// owner is in.
TEST (CachedDrawing, CopyMatchesDirectDrawingAtEveryScaleAndIsDrawnOncePerSize)
{
    const int w = 300, h = 200;
    const auto draw = [&] (juce::Graphics& g) { vellui::drawWoodPanel (g, w, h); };
    juce::Component window, owner, elsewhere;
    window.addChildComponent (owner);
    vellui::CachedDrawing cached { owner, 0 }; // every size drawn at once
    int draws = 0;

    struct Case
    {
        float scale;
        int top;    // window pixels above the drawing
        int within; // levels a channel may differ by
    };

    for (const auto c : { Case { 1.0f, 0, 0 }, Case { 1.37f, 0, 0 }, Case { 2.0f, 0, 0 }, Case { 0.5f, 0, 0 },
                          Case { 1.0f, 0, 0 }, Case { 1.25f, 30, 2 }, Case { 1.25f, 0, 0 }, Case { 1.75f, 30, 2 } })
    {
        SCOPED_TRACE (juce::String (c.scale) + " scale, " + juce::String (c.top) + " px from the top");
        const auto scaled = [&] (auto&& paint)
        {
            return vellui::test::render (juce::roundToInt (w * c.scale), juce::roundToInt ((h + c.top) * c.scale), [&] (juce::Graphics& g)
            {
                g.addTransform (juce::AffineTransform::scale (c.scale));
                g.setOrigin ({ 0, c.top });
                g.reduceClipRegion (0, 0, w, h); // as a component of that size is
                paint (g);
            });
        };

        const auto direct = scaled (draw);
        const auto first = scaled ([&] (juce::Graphics& g) { cached.paint (g, w, h, draw); });
        const auto again = scaled ([&] (juce::Graphics& g) { cached.paint (g, w, h, draw); });

        EXPECT_EQ (cached.draws(), ++draws);
        const int difference = vellui::test::maxChannelDifference (direct, first);
        EXPECT_GE (difference, 0) << "sizes differ";
        EXPECT_LE (difference, c.within);
        EXPECT_TRUE (vellui::test::identical (first, again));
    }

    EXPECT_EQ (vellui::CachedDrawing::drawsWithin (window), draws);
    EXPECT_EQ (vellui::CachedDrawing::drawsWithin (owner), draws);
    EXPECT_EQ (vellui::CachedDrawing::drawsWithin (elsewhere), 0);
}

// The copy can first be drawn for a paint of part of the window, as a lamp
// repainted once a drag has held still and before the drawing's own repaint:
// the window then paints into an image whose corner is the area's, so the
// drawing starts left of and above the device's first pixel. The copy still
// holds the whole drawing, and the window's next paint copies all of it.
TEST (CachedDrawing, ACopyDrawnForPartOfTheWindowHoldsTheWholeDrawing)
{
    const int w = 300, h = 200;
    const float scale = 1.25f;
    const auto draw = [&] (juce::Graphics& g) { vellui::drawWoodPanel (g, w, h); };
    juce::Component owner;
    vellui::CachedDrawing cached { owner, 0 };
    const auto paint = [&] (juce::Graphics& g) { cached.paint (g, w, h, draw); };

    const juce::Image window (juce::Image::ARGB, juce::roundToInt (w * scale), juce::roundToInt (h * scale), true);
    vellui::test::repaintedOver (window, juce::Rectangle<int> (200, 120, 30, 20), scale, paint);
    const auto whole = atScale (scale, w, h, paint);

    EXPECT_EQ (cached.draws(), 1) << "the whole window's paint copies the copy in hand";
    EXPECT_EQ (vellui::test::maxChannelDifference (atScale (scale, w, h, draw), whole), 0);
}

// A drag's sizes, one soon after another: the first is drawn at once, the
// rest stretch the copy in hand, and the size the drag ends on is drawn once
// it has held still for the settling time, not before, as sharp as a drawing
// made there.
TEST (CachedDrawing, DrawsOnceAtTheSizeADragEndsOn)
{
    const int w = 300, h = 200;
    const auto draw = [&] (juce::Graphics& g) { vellui::drawWoodPanel (g, w, h); };
    const int settle = 80;
    juce::Component owner;
    ManualClock clock;
    vellui::CachedDrawing cached { owner, settle, clock };

    const auto at = [&] (float scale, auto&& paint) { return atScale (scale, w, h, paint); };
    const auto cachedAt = [&] (float scale) { return at (scale, [&] (juce::Graphics& g) { cached.paint (g, w, h, draw); }); };

    cachedAt (1.0f);
    cachedAt (1.5f); // a resize on its own: drawn at once
    EXPECT_EQ (cached.draws(), 2);

    const auto stretched = cachedAt (2.0f);
    cachedAt (1.37f);
    EXPECT_EQ (cached.draws(), 2) << "a drag's later sizes are not drawn";
    EXPECT_EQ (vellui::test::opaqueBounds (stretched, 250), stretched.getBounds()) << "the stretched copy covers the panel";

    // The drag goes on for longer than the settling time, a step every
    // quarter of it: its sizes are still not drawn.
    for (const float scale : { 1.6f, 1.8f, 1.2f, 1.9f, 1.37f })
    {
        clock.runFor (settle / 4);
        cachedAt (scale);
    }

    clock.runFor (settle - 1);
    cachedAt (1.37f);
    EXPECT_EQ (cached.draws(), 2) << "drawn before the drag held still";

    // Once it has held still, the owner's next paint draws it at that size.
    clock.runFor (1);
    const auto settled = cachedAt (1.37f);
    EXPECT_EQ (cached.draws(), 3);
    EXPECT_TRUE (vellui::test::identical (at (1.37f, draw), settled));
}

// A window slower to paint than the settling time, as a large panel at
// display scale 2 can be, either in the drawing itself or in what is painted
// over it: each size of the drag comes soon after the paint before it ends,
// so it is still one drag. Only its first size is drawn; the size it ends on
// is drawn once it has held still.
TEST (CachedDrawing, ADragStaysADragWhenAPaintTakesLongerThanTheSettlingTime)
{
    const int w = 300, h = 200;
    const int settle = 80;
    const int slow = settle + settle / 4; // a slow paint's time
    const auto draw = [&] (juce::Graphics& g) { vellui::drawWoodPanel (g, w, h); };

    // A panel that keeps the drawing, with a child painted after it.
    struct Panel : juce::Component
    {
        Panel (int settleMs, int slowDrawingMs, int slowChildMs)
            : slowDrawing (slowDrawingMs),
              child (clock, slowChildMs),
              cached (*this, settleMs, clock)
        {
            addAndMakeVisible (child);
        }

        void resized() override { child.setBounds (getLocalBounds()); }

        void paint (juce::Graphics& g) override
        {
            cached.paint (g, getWidth(), getHeight(), [this] (juce::Graphics& d)
            {
                ++draws;
                clock.busy (slowDrawing);
                vellui::drawWoodPanel (d, getWidth(), getHeight());
            });
        }

        struct Child : juce::Component
        {
            Child (ManualClock& c, int slowMs) : clock (c), slow (slowMs) {}
            void paint (juce::Graphics&) override { clock.busy (slow); }
            ManualClock& clock;
            const int slow;
        };

        ManualClock clock;
        const int slowDrawing;
        int draws = 0;
        Child child;
        vellui::CachedDrawing cached;
    };

    struct Case
    {
        const char* slow;
        int drawingMs, childMs;
    };

    for (const auto c : { Case { "the drawing", slow, 0 }, Case { "the child painted over it", 0, slow } })
    {
        SCOPED_TRACE (juce::String ("slow: ") + c.slow);
        Panel panel (settle, c.drawingMs, c.childMs);
        panel.setSize (w, h);

        const auto at = [&] (float scale, auto&& paint) { return atScale (scale, w, h, paint); };
        const auto panelAt = [&] (float scale) { return at (scale, [&] (juce::Graphics& g) { panel.paintEntireComponent (g, true); }); };

        panelAt (1.0f);
        panel.clock.runFor (3 * settle); // the window has held its size

        for (const float scale : { 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f })
        {
            panelAt (scale);
            panel.clock.runFor (settle / 4);
        }

        EXPECT_EQ (panel.draws, 2) << "the drag's first size is drawn, its later ones stretch that copy";

        panel.clock.runFor (settle);
        const auto settled = panelAt (1.8f);
        EXPECT_EQ (panel.draws, 3);
        EXPECT_TRUE (vellui::test::identical (at (1.8f, draw), settled)) << "drawn at the size the drag ended on";
    }
}

// Once a drag has held still the owner is asked to paint once more, and that
// paint draws the size the drag ended on, so that the window does not keep
// the stretched copy; also when the window's paint ends well after the
// drawing's, so that the size has not held still yet when the settling time
// since the drawing's paint is up. A resize on its own, drawn at once, needs
// no second paint.
TEST (CachedDrawing, AsksItsOwnerForOnePaintAtTheSizeADragEndsOn)
{
    const int w = 300, h = 200;
    const int settle = 80;
    const auto draw = [&] (juce::Graphics& g) { vellui::drawWoodPanel (g, w, h); };

    struct Case
    {
        const char* resize;
        std::vector<float> scales; // the sizes after the first, a quarter of the settling time apart
        int windowPaintMs;         // what the window paints after the drawing takes
        int repaints, draws;
    };

    const std::vector<float> drag { 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f };

    for (const auto& c : { Case { "a drag", drag, 0, 1, 3 },
                           Case { "a drag of a window slow to paint", drag, settle / 2, 1, 3 },
                           Case { "on its own", { 1.5f }, 0, 0, 2 } })
    {
        SCOPED_TRACE (c.resize);
        juce::Component owner;
        owner.setSize (w, h);
        owner.setVisible (true);
        auto* recorder = new vellui::test::RepaintRecorder(); // the owner keeps it
        owner.setCachedComponentImage (recorder);
        const int& repaints = recorder->requests;
        ManualClock clock;
        vellui::CachedDrawing cached { owner, settle, clock };

        const auto cachedAt = [&] (float scale)
        {
            atScale (scale, w, h, [&] (juce::Graphics& g) { cached.paint (g, w, h, draw); });
            clock.busy (c.windowPaintMs);
        };

        cachedAt (1.0f);
        clock.runFor (3 * settle); // the window has held its size
        recorder->forget();        // showing it took some

        for (const float scale : c.scales)
        {
            cachedAt (scale);
            clock.runFor (settle / 4);
        }

        EXPECT_EQ (repaints, 0) << "asked to repaint before the size held still";

        // The window paints whenever it is asked to.
        for (int painted = 0, waited = 0; waited < 4 * settle; waited += 10)
        {
            clock.runFor (10);

            if (repaints > painted)
            {
                painted = repaints;
                cachedAt (c.scales.back());
            }
        }

        EXPECT_EQ (repaints, c.repaints);
        EXPECT_EQ (cached.draws(), c.draws);
    }
}

// On the message loop's own clock, JUCE's timer and asynchronous update: it
// calls back, and a drag's last size is drawn at the paint the drawing asks
// its owner for once the size has held still. The margins are wide: however
// long the machine takes between two paints, the window ends on a drawing
// made at its size.
TEST (CachedDrawing, SettlesOnTheMessageLoopsClock)
{
    const int wait = 40 * vellui::CachedDrawing::settleMs;

    vellui::MessageLoopClock clock;
    bool resumed = false, due = false;
    clock.callWhenLoopResumes ([&] { resumed = true; });
    clock.callAfter (10, [&] { due = true; });
    EXPECT_FALSE (resumed || due) << "called back before the message loop went on";
    EXPECT_TRUE (vellmark::test::runUntil ([&] { return resumed && due; }, wait));

    const int w = 300, h = 200;
    const auto draw = [&] (juce::Graphics& g) { vellui::drawWoodPanel (g, w, h); };
    juce::Component owner;
    owner.setSize (w, h);
    owner.setVisible (true);
    auto* recorder = new vellui::test::RepaintRecorder(); // the owner keeps it
    owner.setCachedComponentImage (recorder);
    vellui::CachedDrawing cached { owner };

    const auto at = [&] (float scale, auto&& paint) { return atScale (scale, w, h, paint); };
    const auto cachedAt = [&] (float scale) { return at (scale, [&] (juce::Graphics& g) { cached.paint (g, w, h, draw); }); };

    cachedAt (1.0f);
    cachedAt (1.5f);
    auto last = cachedAt (2.0f); // a drag, unless the machine stalled for the settling time

    // The window paints whenever it is asked to.
    EXPECT_TRUE (vellmark::test::runUntil ([&]
    {
        if (recorder->requests > 0)
        {
            recorder->forget();
            last = cachedAt (2.0f);
        }

        return cached.draws() == 3;
    }, wait));
    EXPECT_TRUE (vellui::test::identical (at (2.0f, draw), last));
}

} // namespace
