#pragma once

// A private X display for a whole run of tests in real windows.

namespace vellmark::test
{

// Registers a GoogleTest environment that starts Xvfb, points DISPLAY at it
// and interns the window manager's atoms; Xvfb's messages go to `logName` in
// the temporary folder. Call it while statics are initialised, before main:
// the environment then comes before the shared main's JUCE environment, so
// DISPLAY is set before JUCE first looks for a display.
bool usePrivateDisplay (const char* logName);

} // namespace vellmark::test
