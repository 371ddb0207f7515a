/*
 * Maps each command-line key to a fixed description of one of the six programs. findProgram scans
 * that table in order and returns a pointer into it, or null when no key matches. The lamp
 * rectangle depends only on the panel's design width.
 */
#include "tests/e2e/Programs.h"

namespace vellmark::e2e
{

namespace
{
// The lamp at the top right of a pedal's right-hand column.
juce::Rectangle<float> columnLamp (int width)
{
    // The lamp sits 68 px in from the right edge, so a width of 830 puts it at x 762.
    return { (float) width - 68.0f, 262.0f, 20.0f, 20.0f };
}

const ProgramInfo kPrograms[] = {
    { "drive", "Vellmark Drive", "PEDAL", true, { 830, 500 }, columnLamp (830) },
    { "spring", "Vellmark Spring", "PEDAL", true, { 650, 500 }, columnLamp (650) },
    { "sweep", "Vellmark Sweep", "PEDAL", true, { 830, 500 }, columnLamp (830) },
    { "echo", "Vellmark Echo", "ECHO", true, { 640, 500 }, columnLamp (640) },
    { "pulse", "Vellmark Pulse", "PULSE", false, { 1100, 548 }, {} },
    { "drums", "Vellmark Drums", "DRUMS", false, { 1200, 600 }, {} },
};
} // namespace

const ProgramInfo* findProgram (const std::string& key)
{
    for (const auto& p : kPrograms)
        if (key == p.key)
            return &p;
    return nullptr;
}

} // namespace vellmark::e2e
