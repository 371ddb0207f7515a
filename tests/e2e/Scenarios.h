#pragma once

// What the end-to-end test does with each program.

#include "tests/e2e/Run.h"

namespace vellmark::e2e
{

// Runs the program's whole scenario; the exit code of the test.
int runScenario (Run& run);

} // namespace vellmark::e2e
