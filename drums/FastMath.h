#pragma once

// Cheaper forms of the per-sample functions of the voices and the output
// stage, accurate to about a float's resolution of the result.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace drums
{

// sin (2 pi phase) for a phase in cycles (|phase| < 2^51), in double. The
// phase is reduced to a quarter cycle, then a degree-13 Taylor polynomial
// (error below 1e-9) is evaluated.
inline double sineOfCyclesDouble (double phase) noexcept
{
    // Nearest whole cycle by the 1.5 * 2^52 rounding trick (no library call).
    constexpr double roundingShift = 6755399441055744.0;
    double r = phase - ((phase + roundingShift) - roundingShift); // -0.5 <= r <= 0.5

    if (r > 0.25)
        r = 0.5 - r;
    else if (r < -0.25)
        r = -0.5 - r;

    const double x = 6.283185307179586476925286766559 * r; // |x| <= pi / 2
    const double x2 = x * x;
    const double x4 = x2 * x2;
    const double x8 = x4 * x4;

    // Taylor terms up to x^13, grouped (Estrin) for a short dependency chain.
    const double low = (1.0 - x2 * (1.0 / 6.0)) + x4 * (1.0 / 120.0 - x2 * (1.0 / 5040.0));
    const double high = (1.0 / 362880.0 - x2 * (1.0 / 39916800.0)) + x4 * (1.0 / 6227020800.0);
    return x * (low + x8 * high);
}

inline float sineOfCycles (double phase) noexcept
{
    return (float) sineOfCyclesDouble (phase);
}

// e^x in single precision for -87 < x < 88, inline: the whole powers of two
// by the exponent bits, the rest (|r| <= ln 2 / 2, split off exactly) by a
// degree-7 Taylor polynomial. Within a few units in the last place.
inline float expOf (float x) noexcept
{
    constexpr float roundingShift = 12582912.0f; // 1.5 * 2^23
    const float n = (x * 1.44269504f + roundingShift) - roundingShift;
    const float r = (x - n * 0.693145751953125f) - n * 1.42860677e-6f;
    const float p = 1.0f + r * (1.0f + r * (0.5f + r * (1.0f / 6.0f + r * (1.0f / 24.0f
                  + r * (1.0f / 120.0f + r * (1.0f / 720.0f + r * (1.0f / 5040.0f)))))));
    const auto bits = (std::uint32_t) ((std::int32_t) n + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return p * scale;
}

// tanh in single precision: a series near zero (keeps small signals exact to
// the last bits), one exponential elsewhere (absolute error about 1e-7).
inline float tanhOf (float x) noexcept
{
    const float a = std::abs (x);
    float t;

    if (a < 0.125f)
    {
        const float a2 = a * a;
        t = a * (1.0f + a2 * (-1.0f / 3.0f + a2 * (2.0f / 15.0f + a2 * (-17.0f / 315.0f + a2 * (62.0f / 2835.0f)))));
    }
    else if (a < 9.0f)
    {
        t = 1.0f - 2.0f / (expOf (2.0f * a) + 1.0f);
    }
    else
    {
        t = 1.0f;
    }

    return std::copysign (t, x);
}

} // namespace drums
