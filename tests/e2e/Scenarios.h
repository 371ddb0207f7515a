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

} // namespace vellmark::e2e
