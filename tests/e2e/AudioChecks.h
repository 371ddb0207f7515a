#pragma once

// What each pedal must do to a signal on its first preset, with the expected
// values worked out from its parameters and the holder's round trip.

#include "tests/e2e/Run.h"

namespace vellmark::e2e
{

// Samples from the test client's output back to its input through the
// stand-alone holder, with JACK's dummy backend at 48 kHz and 512-sample
// periods: one period.
constexpr int roundTrip = 512;

AudioCheck driveCheck();
AudioCheck springCheck();
AudioCheck sweepCheck();
AudioCheck echoCheck();

} // namespace vellmark::e2e
