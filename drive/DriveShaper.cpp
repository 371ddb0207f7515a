/*
 * Applies one shaper across a whole block, and runs the crusher's sample-and-hold, which keeps one
 * phase for all channels.
 */
#include "drive/DriveShaper.h"

namespace vellmark::drive
{

void shapeBlock (int mode, float* samples, int n, float bias) noexcept
{
    switch (mode)
    {
        case tape:
            for (int i = 0; i < n; ++i)
                samples[i] = tapeShape (samples[i] + bias);
            break;

        case fuzz:
            for (int i = 0; i < n; ++i)
                samples[i] = fuzzShape (samples[i] + bias);
            break;

        // Overdrive and every other value, crush included, land here.
        default:
            for (int i = 0; i < n; ++i)
                samples[i] = overdriveShape (samples[i] + bias);
            break;
    }
}

void Crusher::process (float* const* channels, int numChannels, int n,
                       float bias, float holdLength, float steps) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        holdPhase += 1.0f;

        // The phase starts at 0, so the first value is taken only after holdLength samples. With a
        // length of 4, values are taken on frames 3, 7 and 11, and the output before that is the
        // held zeros.
        if (holdPhase >= holdLength)
        {
            // Subtracting keeps the fractional remainder, so a non-integer length averages out
            // over time.
            holdPhase -= holdLength;

            // std::round: the nearest step, halves away from zero.
            for (int ch = 0; ch < numChannels; ++ch)
                held[ch] = std::round (fastTanh (channels[ch][i] + bias) * steps) / steps;
        }

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] = held[ch];
    }
}

} // namespace vellmark::drive
