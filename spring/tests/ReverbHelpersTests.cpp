#include "spring/FastSine.h"
#include "spring/Hadamard.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cmath>

TEST (ReverbHelpers, HadamardIsTheSylvesterMatrixOverRootEight)
{
    // Entry (i, j) is +1 when i AND j has an even number of set bits.
    for (int column = 0; column < 8; ++column)
    {
        float x[8] = {};
        x[column] = 1.0f;
        vellmark::reverb::hadamard8 (x);

        for (int row = 0; row < 8; ++row)
        {
            const auto even = std::bitset<3> ((unsigned) (row & column)).count() % 2 == 0;
            EXPECT_FLOAT_EQ (x[row], even ? 0.353553385f : -0.353553385f) << row << ", " << column;
        }
    }

    // Orthogonal: the energy of a vector is kept.
    float v[8] = { 0.3f, -1.2f, 0.7f, 2.0f, -0.1f, 0.0f, 1.5f, -0.9f };
    double before = 0.0, after = 0.0;
    for (auto x : v)
        before += (double) x * x;
    vellmark::reverb::hadamard8 (v);
    for (auto x : v)
        after += (double) x * x;
    EXPECT_NEAR (after, before, 1.0e-5);
}

TEST (ReverbHelpers, SineMatchesTheLibrary)
{
    double worst = 0.0;
    for (int k = -200000; k <= 200000; ++k)
    {
        const auto x = (float) k * 1.0e-5f; // phases -2 … 2, around every fold
        worst = std::max (worst, std::abs ((double) vellmark::reverb::sin2pi (x) - std::sin (2.0 * M_PI * (double) x)));
    }
    EXPECT_LT (worst, 2.0e-6); // the float wrap of the phase sets the limit

    for (float x : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, -0.25f, 1.37f })
        EXPECT_NEAR (vellmark::reverb::sin2pi (x), std::sin (2.0 * M_PI * (double) x), 1.0e-6) << x;
}
