#include "drums/DrumProcessor.h"

#include "drums/PatternPresets.h"
#include "pedal/StateBlob.h"

namespace
{
const juce::Identifier patternId { "pattern" };
const juce::Identifier patternIndexId { "patternIndex" };
constexpr int numCells = drums::numVoices * drums::numSteps;
} // namespace

void DrumProcessor::loadPatternPreset (int index)
{
    const auto& presets = drums::patternPresets();
    const auto& preset = presets[(size_t) juce::jlimit (0, (int) presets.size() - 1, index)];

    for (int v = 0; v < drums::numVoices; ++v)
        for (int s = 0; s < drums::numSteps; ++s)
            pattern[v][s].store ((std::uint8_t) drums::cellOf (preset.rows[v][s]), std::memory_order_relaxed);

    patternIndex.store (index);
}

// The grid as saved: one digit per cell, voice-major.
juce::String DrumProcessor::patternText() const
{
    juce::String cells;
    cells.preallocateBytes (numCells + 1);

    for (auto& row : pattern)
        for (auto& cell : row)
            cells << (int) cell.load();

    return cells;
}

void DrumProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    pedal::writeStateBlob (apvts, destData, { { patternId, patternText() }, { patternIndexId, patternIndex.load() } });
}

void DrumProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The root must be of the type the processor gave its parameter tree.
    auto tree = pedal::readStateBlob (data, sizeInBytes, apvts, { { patternId, patternText() }, { patternIndexId, patternIndex.load() } });

    if (! tree.isValid())
        return;

    // The grid only takes a complete pattern: 128 characters (not bytes),
    // each mapped by its code point: '0' and below off, '1' on, above accent.
    const auto text = tree.getProperty (patternId).toString();

    if (text.length() == numCells)
    {
        auto p = text.getCharPointer();

        for (int j = 0; j < numCells; ++j)
        {
            const auto c = (juce::uint32) p.getAndAdvance();
            const std::uint8_t cell = c <= (juce::uint32) '0' ? 0 : (c == (juce::uint32) '1' ? 1 : 2);
            pattern[j / drums::numSteps][j % drums::numSteps].store (cell);
        }
    }

    patternIndex.store ((int) tree.getProperty (patternIndexId, 0));
    apvts.replaceState (tree);
}
