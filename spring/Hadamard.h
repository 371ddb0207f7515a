#pragma once

// The orthogonal 8 x 8 mixing matrix of the feedback network: the
// Sylvester-Hadamard matrix in natural order (entry (i, j) is +1 when i AND j
// has an even number of set bits, else -1), scaled by 1 / sqrt (8). Computed
// as three stages of butterflies: 24 additions instead of 64 multiplies.

namespace vellmark::reverb
{

inline void hadamard8 (float* x) noexcept
{
    // Pairs one apart, then two apart, then four apart.
    const auto a0 = x[0] + x[1], a1 = x[0] - x[1], a2 = x[2] + x[3], a3 = x[2] - x[3];
    const auto a4 = x[4] + x[5], a5 = x[4] - x[5], a6 = x[6] + x[7], a7 = x[6] - x[7];

    const auto b0 = a0 + a2, b2 = a0 - a2, b1 = a1 + a3, b3 = a1 - a3;
    const auto b4 = a4 + a6, b6 = a4 - a6, b5 = a5 + a7, b7 = a5 - a7;

    constexpr float scale = 0.353553385f;
    x[0] = (b0 + b4) * scale;
    x[1] = (b1 + b5) * scale;
    x[2] = (b2 + b6) * scale;
    x[3] = (b3 + b7) * scale;
    x[4] = (b0 - b4) * scale;
    x[5] = (b1 - b5) * scale;
    x[6] = (b2 - b6) * scale;
    x[7] = (b3 - b7) * scale;
}

} // namespace vellmark::reverb
