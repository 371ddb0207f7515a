// The drum machine's partial repaints, painted as a Linux window paints
// them.

#include "drums/tests/EditorRig.h"
#include "ui/tests/PartialRepaints.h"

#include <gtest/gtest.h>

namespace
{

using vellmark::test::EditorRig;

TEST (DrumEditor, PartialRepaintsShowWhatAWholePaintShows)
{
    const auto sync = juce::sendNotificationSync;
    const auto tick = [] (EditorRig& e) { e.editor.timerCallback(); };

    vellui::test::expectPartialRepaintsShowWholePaints<EditorRig> ({
        // Off to on to accent to off.
        { "drums-cell-toggled", {
              [] (EditorRig& e) { e.press (160.0f, 20.0f); },
              [] (EditorRig& e) { e.press (160.0f, 20.0f); },
              [] (EditorRig& e) { e.press (160.0f, 20.0f); } } },
        // A click on the fifth voice's name plate: its knobs, title and plate.
        { "drums-voice-chosen", { [] (EditorRig& e) { e.press (69.0f, 180.0f); } } },
        { "drums-lamp-lit-and-dimmed", {
              [=] (EditorRig& e) { e.rig.drums.voiceActivity[2].store (1.0f), tick (e); },
              [=] (EditorRig& e) { e.rig.drums.voiceActivity[2].store (0.0f), tick (e); } } },
        { "drums-playing-column-moves", {
              [=] (EditorRig& e) { e.rig.drums.playingStep.store (3), tick (e); },
              [=] (EditorRig& e) { e.rig.drums.playingStep.store (4), tick (e); },
              [=] (EditorRig& e) { e.rig.drums.playingStep.store (-1), tick (e); } } },
        { "drums-pattern-chosen", { [=] (EditorRig& e) { e.editor.patternBox.setSelectedId (1, sync); } } },
        { "drums-knob-turned", { [=] (EditorRig& e) { e.editor.voiceKnobs[1]->slider.setValue (0.8, sync); } } },
    });
}

} // namespace
