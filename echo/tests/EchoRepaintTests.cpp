// Echo's partial repaints, painted as a Linux window paints them.

#include "echo/EchoEditor.h"
#include "echo/EchoProcessor.h"
#include "ui/tests/PartialRepaints.h"

#include <gtest/gtest.h>

namespace
{

struct Echo
{
    EchoProcessor echo;
    EchoEditor editor { echo };
};

TEST (EchoEditor, PartialRepaintsShowWhatAWholePaintShows)
{
    using vellui::test::toggle;
    const auto sync = juce::sendNotificationSync;
    const auto tick = [] (Echo& e) { e.editor.timerCallback(); };

    vellui::test::expectPartialRepaintsShowWholePaints<Echo> ({
        { "echo-knob-turned", { [=] (Echo& e) { e.editor.knobs[1]->slider.setValue (8.0, sync); } } },
        { "echo-preset-chosen", { [=] (Echo& e) { e.editor.presetBox.setSelectedId (4, sync), tick (e); } } },
        // A note value: the Time knob dims.
        { "echo-synced", { [=] (Echo& e) { e.editor.syncBox.setSelectedId (10, sync), tick (e); } } },
        // The flash fades over ticks until the lamp is dark.
        { "echo-lamp-flashes-and-fades", {
              [=] (Echo& e) { e.echo.echoFlash.store (1.0f), tick (e); },
              [=] (Echo& e) { tick (e), tick (e); },
              [=] (Echo& e)
              {
                  for (int i = 0; i < 20; ++i)
                      tick (e);
              } } },
        { "echo-switched-off-and-on", {
              [=] (Echo& e) { toggle (e.editor.footswitch), tick (e); },
              [=] (Echo& e) { toggle (e.editor.footswitch), tick (e); } } },
        { "echo-hold-switched", { [] (Echo& e) { toggle (e.editor.holdButton); } } },
    });
}

} // namespace
