#include "tests/e2e/Programs.h"

namespace vellmark::e2e
{

namespace
{
const ProgramInfo kPrograms[] = {
    { "drive", "Vellmark Drive", "PEDAL", true, { 830, 500 } },
    { "spring", "Vellmark Spring", "PEDAL", true, { 650, 500 } },
    { "sweep", "Vellmark Sweep", "PEDAL", true, { 830, 500 } },
    { "echo", "Vellmark Echo", "ECHO", true, { 640, 500 } },
    { "pulse", "Vellmark Pulse", "PULSE", false, { 1100, 548 } },
    { "drums", "Vellmark Drums", "DRUMS", false, { 1200, 600 } },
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
