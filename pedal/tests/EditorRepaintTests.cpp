// The pedal editor's partial repaints on Drive, painted as a Linux window
// paints them.

#include "drive/DriveProcessor.h"
#include "pedal/Editor.h"
#include "ui/tests/PartialRepaints.h"

#include <gtest/gtest.h>

namespace
{

// The members are built in order, so the editor is built after the processor it holds and
// destroyed before it.
struct Drive
{
    DriveProcessor drive;
    pedal::Editor editor { drive };
};

TEST (PedalEditor, PartialRepaintsShowWhatAWholePaintShows)
{
    using vellui::test::toggle;
    const auto sync = juce::sendNotificationSync;

    // Each entry names a case and lists the steps to run on a fresh Drive, in order.
    vellui::test::expectPartialRepaintsShowWholePaints<Drive> ({
        { "drive-knob-turned", { [=] (Drive& d) { d.editor.knobs[0]->slider.setValue (45.0, sync); } } },
        { "drive-small-knob-turned", { [=] (Drive& d) { d.editor.knobs[5]->slider.setValue (0.6, sync); } } },
        // 8-Bit: knobs move, the crush mode's knobs light up.
        { "drive-preset-chosen", { [=] (Drive& d)
          {
              d.editor.presetBox.setSelectedId (8, sync);
              // A preset moves the knobs at once, but the editor lights the crush mode's knobs
              // only on a timer tick, so the step calls the tick itself.
              d.editor.timerCallback();
          } } },
        { "drive-meter-lamp-lit-and-dimmed", {
              [] (Drive& d) { d.drive.meter.store (0.9f), d.editor.timerCallback(); },
              [] (Drive& d) { d.drive.meter.store (0.0f), d.editor.timerCallback(); } } },
        { "drive-switched-off-and-on", {
              [] (Drive& d) { toggle (d.editor.footswitch), d.editor.timerCallback(); },
              [] (Drive& d) { toggle (d.editor.footswitch), d.editor.timerCallback(); } } },
        { "drive-auto-level-switched", { [] (Drive& d) { toggle (*d.editor.toggleButtons[0]); } } },
    });
}

} // namespace
