#pragma once

// What the end-to-end test does with each program.

#include "tests/e2e/Run.h"

namespace vellmark::e2e
{

// Exit code CTest counts as skipped: a check that needs a panel the program
// does not show yet.
constexpr int pendingCode = 77;

// Runs the program's whole scenario; the exit code of the test.
int runScenario (Run& run);

} // namespace vellmark::e2e
