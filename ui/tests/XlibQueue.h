#pragma once

// What the queued-input test does on the X connections, kept apart from
// GoogleTest, whose names Xlib's macros would clash with.

namespace vellui::test
{

// Interns the atoms a window manager would have made (WM_PROTOCOLS,
// WM_DELETE_WINDOW, WM_STATE), which JUCE only looks up: on a bare display it would
// otherwise set properties with no atom. Call once the display is up.
bool internWindowManagerAtoms();

// A left click at a point of the screen through the XTEST extension, sent
// on a connection of the test's own; returns once the server has it.
bool clickOnScreen (int x, int y);

// Syncs JUCE's X connection, as a paint may: whatever the server has sent
// it so far moves into Xlib's queue without being handled. Returns how many
// events Xlib then holds; 0 when there is no display.
int readEventsIntoXlibsQueue();

} // namespace vellui::test
