#pragma once

// A component in a window as JUCE 7 shows it on Linux, without a display.
// The window is on the desktop through a peer of its own that does what
// JUCE's Linux peer does with repaints, and nothing else: it keeps every
// area asked for, in device pixels, until its next paint, which paints them
// all in one go (see paintedAsOnLinux in Render.h) through ComponentPeer's
// own handlePaint. On the desktop the component counts as showing, so moved,
// resized, added and removed children ask for their repaints as they do in
// a real window.

#include "ui/tests/Render.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellui::test
{

class LinuxWindow
{
public:
    // `content` fills the window `top` px below its top, where JUCE's
    // stand-alone window shows its banner; the display has `scale` device
    // pixels per window pixel. Going on the desktop paints the window whole,
    // as JUCE's Linux peer does when it opens; the window then paints what
    // opening asked for, as its next paint would. It takes `content` back
    // out when it goes.
    LinuxWindow (juce::Component& c, double displayScale, int top = 0)
        : content (c),
          frame (displayScale)
    {
        frame.addAndMakeVisible (content);
        content.setTopLeftPosition (0, top);
        frame.setSize (content.getWidth(), content.getBottom());
        frame.setVisible (true);
        frame.addToDesktop (0);
        paintAsked();
    }

    ~LinuxWindow()
    {
        frame.removeFromDesktop();
        frame.removeChildComponent (&content);
        content.setTopLeftPosition (0, 0);
    }

    // The window's device pixels as last painted.
    const juce::Image& picture() const { return peer().shown; }

    // The device pixels asked for since the last paint.
    const juce::RectangleList<int>& asked() const { return peer().pending; }

    bool askedForAll() const { return asked().containsRectangle (peer().shown.getBounds()); }

    // Paints what was asked for since the last paint, as the window's next
    // paint does.
    const juce::Image& paintAsked()
    {
        peer().performAnyPendingRepaintsNow();
        return picture();
    }

    // Paints the whole window, as an expose of all of it does.
    const juce::Image& paintWhole()
    {
        peer().repaint (frame.getLocalBounds());
        return paintAsked();
    }

private:
    // What JUCE's Linux peer does with repaints and paints.
    class Peer : public juce::ComponentPeer
    {
    public:
        Peer (juce::Component& window, int style, double displayScale)
            : juce::ComponentPeer (window, style),
              scale (displayScale)
        {
            const auto device = window.getLocalBounds() * scale;
            shown = juce::Image (juce::Image::ARGB, device.getWidth(), device.getHeight(), true);
        }

        void repaint (const juce::Rectangle<int>& area) override
        {
            pending.add (area.getIntersection (getBounds().withZeroOrigin()) * scale);
        }

        void performAnyPendingRepaintsNow() override
        {
            const auto areas = pending;
            pending.clear(); // what the paint asks for goes to the next one
            shown = paintedAsOnLinux (shown, areas, scale, [this] (juce::LowLevelGraphicsContext& context) { handlePaint (context); });
        }

        juce::Rectangle<int> getBounds() const override { return component.getBounds(); }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + getBounds().getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - getBounds().getPosition().toFloat(); }
        bool contains (juce::Point<int> p, bool) const override { return getBounds().withZeroOrigin().contains (p); }

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>&, bool) override {}
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

        const double scale;
        juce::RectangleList<int> pending; // device pixels
        juce::Image shown;
    };

    // The top-level window: JUCE's stand-alone window paints its banner over
    // the content.
    struct Frame : juce::Component
    {
        explicit Frame (double displayScale) : scale (displayScale) {}

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

        juce::ComponentPeer* createNewPeer (int style, void*) override { return new Peer (*this, style, scale); }

        const double scale;
    };

    Peer& peer() const { return *static_cast<Peer*> (frame.getPeer()); }

    juce::Component& content;
    Frame frame;
};

} // namespace vellui::test
