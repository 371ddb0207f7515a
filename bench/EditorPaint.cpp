#include "bench/EditorPaint.h"

#include "ui/CachedDrawing.h"

namespace vellbench
{
namespace
{
juce::Rectangle<int> sizeAt (int percent, int designWidth, int designHeight)
{
    return { juce::roundToInt (designWidth * percent / 100.0), juce::roundToInt (designHeight * percent / 100.0) };
}

void paintAll (juce::Component& editor, juce::Image& image, float displayScale = 1.0f)
{
    juce::Graphics g (image);

    if (displayScale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (displayScale));

    editor.paintEntireComponent (g, true);
}

juce::Image deviceImage (juce::Rectangle<int> size, float displayScale)
{
    return { juce::Image::ARGB, juce::roundToInt ((float) size.getWidth() * displayScale),
             juce::roundToInt ((float) size.getHeight() * displayScale), true };
}
} // namespace

void windowScales (benchmark::internal::Benchmark* b)
{
    b->Arg (100)->Arg (137)->Arg (150)->Arg (200)->Unit (benchmark::kMillisecond);
}

void resizeScales (benchmark::internal::Benchmark* b)
{
    b->Arg (100)->Arg (150)->Arg (200)->Unit (benchmark::kMillisecond);
}

void paintWholeWindow (benchmark::State& state, juce::Component& editor, int designWidth, int designHeight)
{
    const auto size = sizeAt ((int) state.range (0), designWidth, designHeight);
    editor.setSize (size.getWidth(), size.getHeight());
    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);

    for (auto _ : state)
        paintAll (editor, image);

    editor.setSize (designWidth, designHeight);
}

void paintWhileResizing (benchmark::State& state, juce::Component& editor, int designWidth, int designHeight,
                         float displayScale)
{
    const int percent = (int) state.range (0);
    const juce::Rectangle<int> sizes[] = { sizeAt (percent, designWidth, designHeight),
                                           sizeAt (percent - 1, designWidth, designHeight) };
    juce::Image images[] = { deviceImage (sizes[0], displayScale), deviceImage (sizes[1], displayScale) };
    int which = 0;

    // The drag's first two sizes, before the timed steps: a window painted
    // for the first time has no copy to stretch, so that its next size is
    // drawn at once, as a resize on its own.
    for (const int first : { 1, 0 })
    {
        editor.setSize (sizes[first].getWidth(), sizes[first].getHeight());
        paintAll (editor, images[first], displayScale);
    }

    const int drawsBefore = vellui::CachedDrawing::drawsWithin (editor);

    for (auto _ : state)
    {
        which = 1 - which;
        editor.setSize (sizes[which].getWidth(), sizes[which].getHeight());
        paintAll (editor, images[which], displayScale);
    }

    // Fresh drawings of the editor's kept drawings per step: a drag's steps
    // stretch the copies in hand, so a figure above 0 times drawings too.
    state.counters["draws"] = benchmark::Counter (vellui::CachedDrawing::drawsWithin (editor) - drawsBefore,
                                                  benchmark::Counter::kAvgIterations);

    editor.setSize (designWidth, designHeight);
}

} // namespace vellbench
