/*
 * Builds stereo test signals whose two channels are always the same, and joins them end to end.
 */
#include "tests/e2e/Signals.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vellmark::e2e
{

Stereo sine (double frequency, float amplitude, int frames, double sampleRate)
{
    Stereo s = silence (frames);
    // 5 ms of frames, capped at half the length so the fade in and the fade out never overlap; at
    // 48000 Hz that is 240 frames.
    const int fade = std::min (frames / 2, (int) (0.005 * sampleRate));

    for (int i = 0; i < frames; ++i)
    {
        // The distance to the nearer end drives a linear ramp: with fade 240, frame 0 gets 0,
        // frame 120 gets 0.5 and frame 240 on gets full amplitude.
        const int edge = std::min (i, frames - 1 - i);
        const double ramp = edge < fade ? (double) edge / fade : 1.0;
        s.left[(size_t) i] = s.right[(size_t) i]
            = (float) (amplitude * ramp * std::sin (2.0 * M_PI * frequency * i / sampleRate));
    }
    return s;
}

Stereo noise (float amplitude, int frames, unsigned seed)
{
    Stereo s = silence (frames);
    // A generator seeded afresh on each call is what makes the same seed give the same samples.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    for (int i = 0; i < frames; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = uniform (generator);
    return s;
}

Stereo silence (int frames)
{
    return { std::vector<float> ((size_t) frames, 0.0f), std::vector<float> ((size_t) frames, 0.0f) };
}

Stereo joined (std::initializer_list<Stereo> parts)
{
    Stereo s;
    for (const auto& p : parts)
    {
        s.left.insert (s.left.end(), p.left.begin(), p.left.end());
        s.right.insert (s.right.end(), p.right.begin(), p.right.end());
    }
    return s;
}

} // namespace vellmark::e2e
