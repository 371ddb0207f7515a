#pragma once

// The factory step patterns of the drum machine.

#include "drums/DrumEngine.h"

#include <vector>

namespace drums
{

struct PatternPreset
{
    const char* name;
    // One row per voice, 16 steps each: 'X' accent, 'x' on, anything else off.
    const char* rows[numVoices];
};

// The eight presets, "Melodic" first and "Empty" last. Built on first use and
// never changed.
const std::vector<PatternPreset>& patternPresets();

// The cell value (0 off, 1 on, 2 accent) of a preset row character.
inline int cellOf (char c) noexcept
{
    return c == 'X' ? 2 : (c == 'x' ? 1 : 0);
}

} // namespace drums
