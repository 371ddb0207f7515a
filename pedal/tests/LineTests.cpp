/*
 * Tests pedal::Line, written one sample at a time and read either by distance behind the latest
 * write or at an absolute buffer position with Catmull-Rom interpolation and wrapping, and tests
 * mixLaw's dry and wet gains.
 */
#include "pedal/Line.h"
#include "pedal/MixLaw.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (Line, WholeDistancesReturnWhatWasWritten)
{
    pedal::Line line;
    // Forty writes into sixteen slots wrap the buffer twice. Distances clamp to 1 … 12 here, so
    // 100 reads distance 12, that is 40 − 12 + 1 = 29, and 0 or −3 read 40.
    line.reset (16);

    for (int i = 1; i <= 40; ++i)
        line.write ((float) i);

    // Distance 1 is the sample just written; distances are limited to 1 … n − 4.
    struct Case { double distance; float value; };
    for (auto c : std::vector<Case> { { 1.0, 40.0f }, { 2.0, 39.0f }, { 12.0, 29.0f }, { 0.0, 40.0f }, { -3.0, 40.0f }, { 100.0, 29.0f } })
    {
        SCOPED_TRACE (c.distance);
        EXPECT_FLOAT_EQ (line.read (c.distance), c.value);
    }
}

TEST (Line, WholeReadMatchesTheInterpolatedRead)
{
    pedal::Line line;
    line.reset (16);

    for (int i = 1; i <= 21; ++i)
    {
        // Squares make neighbouring samples differ unevenly, and EXPECT_EQ demands bitwise
        // equality, checked even before sixteen writes.
        line.write ((float) (i * i));

        for (int d : { -2, 0, 1, 5, 12, 13, 40 })
        {
            SCOPED_TRACE (d);
            EXPECT_EQ (line.readWhole (d), line.read ((double) d));
        }
    }
}

TEST (Line, FractionalReadIsCatmullRom)
{
    pedal::Line line;
    line.reset (8);
    for (float x : { 0.0f, 0.0f, 1.0f, 3.0f, 2.0f, -1.0f })
        line.write (x);

    // Between the samples 3 (distance 3) and 2 (distance 2): y0..y3 = 1, 3, 2, -1.
    const float t = 0.25f;
    // Horner form of the spline with y0 = 1, y1 = 3, y2 = 2, y3 = −1 at t = 0.25.
    const float expected = 3.0f + t * (0.5f * (2.0f - 1.0f) + t * ((1.0f - 7.5f + 4.0f + 0.5f) + t * (0.5f * (-1.0f - 1.0f) + 1.5f * (3.0f - 2.0f))));
    EXPECT_FLOAT_EQ (line.read (2.75), expected);

    // Negative positions wrap.
    EXPECT_FLOAT_EQ (line.readAt (-2.0), line.buffer[6]);
}

TEST (Line, PositionsFarOutsideWrapLikeNearOnes)
{
    pedal::Line line;
    line.reset (8);
    for (float x : { 4.0f, -2.0f, 7.0f, 1.0f, 0.5f, 3.0f, -6.0f, 2.0f })
        line.write (x);

    for (double position : { 0.0, 0.25, 3.5, 6.75, 7.5 })
    {
        SCOPED_TRACE (position);
        const auto near = line.readAt (position);

        // Shifts of up to 1,000,001 whole lengths must read exactly, with no rounding drift.
        for (int lengths : { -1000001, -3, -1, 1, 2, 5, 1000000 })
            EXPECT_EQ (line.readAt (position + 8.0 * lengths), near);
    }

    // A position that is not a number reads the line's start, not memory outside it.
    EXPECT_EQ (line.readAt (std::nan ("")), line.readAt (0.0));

    // A one-sample line holds its one value wherever it is read.
    pedal::Line single;
    single.reset (1);
    single.write (0.5f);
    for (double position : { -3.25, 0.0, 0.75, 1e12 })
        EXPECT_FLOAT_EQ (single.readAt (position), 0.5f);
}

TEST (MixLaw, Gains)
{
    struct Case { float mix, engaged, dry, wet; };
    // Wet rises from 0 to 1 over mix 0 … 0.5 and dry falls from 1 to 0 over 0.5 … 1. Engaged 0
    // keeps dry at 1, and engaged 0.5 at mix 1 gives dry 0.5.
    for (auto c : std::vector<Case> { { 0.0f, 1.0f, 1.0f, 0.0f }, { 0.25f, 1.0f, 1.0f, 0.5f }, { 0.5f, 1.0f, 1.0f, 1.0f },
                                      { 0.75f, 1.0f, 0.5f, 1.0f }, { 1.0f, 1.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 1.0f, 1.0f },
                                      { 1.0f, 0.5f, 0.5f, 1.0f } })
    {
        auto g = pedal::mixLaw (c.mix, c.engaged);
        EXPECT_FLOAT_EQ (g.dry, c.dry);
        EXPECT_FLOAT_EQ (g.wet, c.wet);
    }
}
