#pragma once

// sin (2 pi x) for the reverb's modulation oscillators and crossfade windows,
// without a library call or a branch (so loops over it run as vector code):
// the phase is folded into a quarter cycle and the sine taken from its Taylor
// series to the 11th power. The series is exact to float precision; the
// phase wrap in float leaves an error of about 1e-6 for phases of a few cycles.

#include <cmath>

namespace vellmark::reverb
{

// x - floor (x), branch-free; a negative whole number may give 1 instead of 0
// (the same point of the cycle).
inline float wrapUnit (float x) noexcept
{
    const auto whole = (int) x - (x < 0.0f ? 1 : 0);
    return x - (float) whole;
}

inline float sin2pi (float x) noexcept
{
    // A quarter cycle ahead, wrapped into [0, 1); the distance from the
    // half-cycle point folds it into a triangle wave: sin (2 pi x) = sin (2 pi a)
    // with a in [-0.25, 0.25].
    const auto u = wrapUnit (x + 0.25f) - 0.5f;
    const auto a = 0.25f - std::abs (u);

    const auto z = 6.2831853f * a;
    const auto z2 = z * z;
    return z * (1.0f + z2 * (-1.6666667e-1f + z2 * (8.3333333e-3f + z2 * (-1.9841270e-4f
                + z2 * (2.7557319e-6f + z2 * -2.5052108e-8f)))));
}

} // namespace vellmark::reverb
