#pragma once

// Test signals played into the programs.

#include "tests/e2e/TestClient.h"

namespace vellmark::e2e
{

// A sine with 5 ms fades at both ends, the same on both channels.
Stereo sine (double frequency, float amplitude, int frames, double sampleRate);

// White noise, uniform in −amplitude … amplitude, the same on both channels;
// the same seed gives the same samples.
Stereo noise (float amplitude, int frames, unsigned seed);

Stereo silence (int frames);

// The signals one after the other.
Stereo joined (std::initializer_list<Stereo> parts);

} // namespace vellmark::e2e
