#pragma once

// The echo lamp's flash: the audio thread stores 1 each time a delay period
// has elapsed, the editor's timer shows the value and lets it fade.

#include <atomic>

namespace vellmark::echo
{

// What is left of a flash after one timer tick.
constexpr float flashDecay = 0.72f;

// Replaces the flash by flashDecay × `seen`, where `seen` is what the timer
// read from it, but only while it still holds `seen`: a flash the audio
// thread stored in between stays whole.
inline void decayFlash (std::atomic<float>& flash, float seen) noexcept
{
    flash.compare_exchange_strong (seen, flashDecay * seen);
}

} // namespace vellmark::echo
