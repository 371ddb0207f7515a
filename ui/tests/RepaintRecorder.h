#pragma once

// Watches a component's repaints without a window: installed as the
// component's cached image, it hears of every area the component asks to
// have repainted (the component must be visible).

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellui::test
{

struct RepaintRecorder : juce::CachedComponentImage
{
    juce::Array<juce::Rectangle<int>> areas;
    bool all = false; // the whole component
    int requests = 0; // repaints asked for since the last forget()

    RepaintRecorder() { areas.ensureStorageAllocated (64); }

    bool repainted() const { return all || ! areas.isEmpty(); }

    void forget()
    {
        areas.clearQuick();
        all = false;
        requests = 0;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++requests, all = true, false; }
    bool invalidate (const juce::Rectangle<int>& area) override { return ++requests, areas.add (area), false; }
    void releaseResources() override {}
};

} // namespace vellui::test
