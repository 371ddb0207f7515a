#include "bench/EditorPaint.h"

namespace vellbench
{
namespace
{
juce::Rectangle<int> sizeAt (int percent, int designWidth, int designHeight)
{
    return { juce::roundToInt (designWidth * percent / 100.0), juce::roundToInt (designHeight * percent / 100.0) };
}

void paintAll (juce::Component& editor, juce::Image& image)
{
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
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

void paintWhileResizing (benchmark::State& state, juce::Component& editor, int designWidth, int designHeight)
{
    const int percent = (int) state.range (0);
    const juce::Rectangle<int> sizes[] = { sizeAt (percent, designWidth, designHeight),
                                           sizeAt (percent - 1, designWidth, designHeight) };
    juce::Image images[] = { { juce::Image::ARGB, sizes[0].getWidth(), sizes[0].getHeight(), true },
                             { juce::Image::ARGB, sizes[1].getWidth(), sizes[1].getHeight(), true } };
    int which = 0;

    for (auto _ : state)
    {
        which = 1 - which;
        editor.setSize (sizes[which].getWidth(), sizes[which].getHeight());
        paintAll (editor, images[which]);
    }

    editor.setSize (designWidth, designHeight);
}

} // namespace vellbench
