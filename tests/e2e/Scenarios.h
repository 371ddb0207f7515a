#pragma once

// What the end-to-end test does with each program.

#include "tests/e2e/Run.h"

namespace vellmark::e2e
{

// Runs the program's whole scenario; the exit code of the test.
int runScenario (Run& run);

// Starts the program three times from settings whose saved state JUCE could
// not decode (a size it cannot hold), with a value of the test's own beside
// it: each time the window shows, idles within its CPU ceiling, says on
// stderr that the state could not be read and quits on a close, which saves
// a state of the program's own and keeps the planted value.
int runUnreadableStateScenario (Run& run);

// The program's window stays on its screen: at display scale 1, moved to
// the screen's top left corner and its grip dragged to the screen's bottom
// right corner, it grows to the screen's edge and no further, and the grip
// makes it smaller again; at display scale 2 on a screen too small for the
// panel's window, it opens within the screen. Each part runs in a session
// of its own in a subfolder of `folder`.
int runWindowOnScreenScenario (const ProgramInfo& program, const std::filesystem::path& binary,
                               const std::filesystem::path& folder);

} // namespace vellmark::e2e
