#pragma once

// What tests in real windows do on JUCE's X connection and to the display
// itself, kept apart from GoogleTest, whose names Xlib's macros would clash
// with.

namespace vellmark::test
{

// Interns the atoms a window manager would have made (WM_PROTOCOLS,
// WM_DELETE_WINDOW, WM_STATE), which JUCE only looks up: on a bare display it would
// otherwise set properties with no atom. Call once the display is up.
bool internWindowManagerAtoms();

// Syncs JUCE's X connection, as a paint may: whatever the server has sent
// it so far moves into Xlib's queue without being handled. Returns how many
// events Xlib then holds; 0 when there is no display.
int readEventsIntoXlibsQueue();

} // namespace vellmark::test
