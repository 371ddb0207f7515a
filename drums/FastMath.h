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

// tanh in single precision: the [7/6] Pade approximant below 2 (error under
// 1.2e-8 there, so small signals keep their relative accuracy), one
// exponential up to 9, and +-1 beyond.
inline float tanhOf (float x) noexcept
{
    const float a = std::abs (x);

    if (a < 2.0f)
    {
        const float x2 = x * x;
        return x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2)))
                 / (135135.0f + x2 * (62370.0f + x2 * (3150.0f + x2 * 28.0f)));
    }

    const float t = a < 9.0f ? 1.0f - 2.0f / (expOf (2.0f * a) + 1.0f) : 1.0f;
    return std::copysign (t, x);
}

} // namespace drums
