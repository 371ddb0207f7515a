#include "echo/EchoEditor.h"

#include "pedal/PanelBody.h"

namespace
{
// The delay's pedal: a 580 × 440 face at (30, 30), the "SYNC" caption over
// the sync box with room for the echo lamp at its right.
const pedal::PanelBody kBody {
    EchoEditor::designWidth,
    EchoEditor::designHeight,
    900,
    "VELLMARK ECHO",
    340.0f,
    "ANALOG  /  TAPE  /  CLEAN  /  PING-PONG DELAY",
    340.0f,
    "SYNC",
    { 432.0f, 266.0f, 132.0f, 14.0f },
};
} // namespace

void EchoEditor::Panel::paint (juce::Graphics& g)
{
    body.paint (g, kBody, getWidth(), getHeight());
}
