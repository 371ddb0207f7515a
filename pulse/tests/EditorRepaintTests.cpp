// Pulse's partial repaints, painted as a Linux window paints them.

#include "pulse/PulseEditor.h"
#include "ui/tests/PartialRepaints.h"

#include <gtest/gtest.h>

namespace
{

struct Pulse
{
    PulseProcessor processor;
    PulseEditor editor { processor };

    // Turns the knob of `id` to `value` (0 … 1) and lets the timer tick.
    void turn (const char* id, float value)
    {
        processor.apvts.getParameter (id)->setValueNotifyingHost (value);
        editor.timerCallback();
    }
};

// A knob the display does not show, and the four it names in its caption
// and chord row: each repaints the knob and the display.
TEST (PulseEditor, PartialRepaintsShowWhatAWholePaintShows)
{
    const auto turning = [] (const char* id, float value) { return [=] (Pulse& p) { p.turn (id, value); }; };

    vellui::test::expectPartialRepaintsShowWholePaints<Pulse> ({
        { "pulse-swing-turned", { turning ("swing", 0.7f) } },
        { "pulse-key-turned", { turning ("key", 0.5f) } },
        { "pulse-scale-turned", { turning ("scale", 1.0f) } },
        { "pulse-chords-turned", { turning ("progression", 0.5f), turning ("progression", 0.0f) } },
        { "pulse-seed-turned", { turning ("seed", 0.3f) } },
    });
}

} // namespace
