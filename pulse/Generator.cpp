/*
 * Builds a step pattern of 1 to maxSteps steps from four seeded random streams. The numbers for
 * every slot are drawn first. Each step is then either a copy of the step one motif earlier, a
 * rest, or a note whose scale degree moves from the previous note by a step or a leap. A move past
 * either end of the range is reflected back, and on every fourth step the note may snap to a chord
 * tone. A last pass turns ties into note lengths.
 */
#include "pulse/Generator.h"

#include "pulse/Harmony.h"
#include "pulse/Rng.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace pulse
{
namespace
{
// The random numbers behind one step slot. All 32 slots are drawn before any
// decision, so a character amount changes decisions, never the numbers.
struct Slot
{
    float on, tie, slide, repeat;                   // rhythm stream
    float direction, size, leap, snap, octave;      // pitch stream
    float velocity;                                 // velocity stream
};

// The chord tone (root, third, fifth of any octave from one below the range
// to one above it) nearest to `u` within 0 … top; the first of equally near
// tones wins. Returns -1 when no tone lies in range.
int nearestChordTone (int u, int top, int scaleSize, int range)
{
    // With fewer than five scale degrees, the third and fifth wrap: a three-degree scale gives
    // offsets 0, 2 and 1.
    const int offsets[] = { 0, 2 % scaleSize, 4 % scaleSize };
    int bestDistance = 99;
    int best = -1;

    // k runs through octave starts from one octave below zero to one octave above range, and each
    // tone outside 0 to top is skipped.
    for (int k = -scaleSize; k <= (range + 1) * scaleSize; k += scaleSize)
    {
        for (int offset : offsets)
        {
            const int tone = k + offset;

            if (tone < 0 || tone > top)
                continue;

            const int distance = std::abs (tone - u);

            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = tone;
            }
        }
    }

    return best;
}
} // namespace

Pattern generate (const GenParams& params)
{
    Pattern pattern;

    const int n = std::clamp (params.steps, 1, Pattern::maxSteps);
    pattern.length = n;

    const int scaleSize = (int) scaleAt (params.scale).intervals.size();
    const int top = std::max (scaleSize, params.range * scaleSize);

    const auto seed = (std::int64_t) params.seed;
    // The seeds 3s, 3s+1 and 3s+2 keep rhythm, pitch and velocity apart, and consecutive seeds
    // never share a stream; seed 1 gives 3, 4, 5 and 11 for the start stream.
    Rng rhythm ((std::uint64_t) (3 * seed));
    Rng pitch ((std::uint64_t) (3 * seed + 1));
    Rng velocity ((std::uint64_t) (3 * seed + 2));
    Rng start ((std::uint64_t) (7 * seed + 4));

    Slot slots[Pattern::maxSteps];

    for (auto& s : slots)
    {
        s.on = rhythm.next();
        s.tie = rhythm.next();
        s.slide = rhythm.next();
        s.repeat = rhythm.next();
        s.direction = pitch.next();
        s.size = pitch.next();
        s.leap = pitch.next();
        s.snap = pitch.next();
        s.octave = pitch.next();
        s.velocity = velocity.next();
    }

    constexpr int startDegrees[] = { 0, 2, 4 };
    // k picks the root, third or fifth as the first note; with range 2 or more the start is one
    // octave up.
    const int k = (int) (start.next() * 3.0f) % 3;
    int u = std::clamp (startDegrees[k] + (params.range >= 2 ? scaleSize : 0), 0, top);

    // With at least 8 steps requested, the motif is the first half and later steps may copy it;
    // otherwise motif equals n and no step copies.
    const int motif = params.steps >= 8 ? n / 2 : n;
    const float leapChance = params.contour * 0.6f;

    for (int i = 0; i < n; ++i)
    {
        const auto& s = slots[i];
        auto& step = pattern.steps[(size_t) i];

        if (i >= motif && params.repetition > s.repeat)
        {
            step = pattern.steps[(size_t) (i - motif)];

            // A copied note also moves u, so the next fresh step continues from it.
            if (step.on)
                u = std::clamp (step.degree, 0, top);

            continue;
        }

        if (i > 0)
        {
            // Every fourth step weighs 1, the step halfway between weighs 0.72 and the rest 0.5.
            // Density 0.5 on a 0.5 step gives p = 0.3375. Step 0 skips this block and is always a
            // note.
            const float weight = i % 4 == 0 ? 1.0f : (i % 4 == 2 ? 0.72f : 0.5f);
            const float p = std::clamp (weight * params.density * 1.35f, 0.0f, 1.0f);

            if (! (p > s.on))
                continue;

            int size;

            // A leap adds 3 to the truncated s.size * 3. Otherwise the move is 0, 1 or 2 degrees,
            // with s.size below 0.25 giving 0 and 0.75 or above giving 2.
            if (leapChance > s.leap)
                size = (int) (s.size * 3.0f) + 3;
            else
                size = s.size < 0.25f ? 0 : (s.size >= 0.75f ? 2 : 1);

            int v = s.direction < 0.5f ? u - size : u + size;

            // Passing top by d lands d below it: with top 7, v = 9 gives 5. Below zero the value
            // bounces off zero.
            if (v > top)
                v = std::abs (2 * top - v);
            else if (v < 0)
                v = -v;

            u = std::clamp (v, 0, top);

            if (i % 4 == 0 && s.snap < 0.7f)
                if (const int tone = nearestChordTone (u, top, scaleSize, params.range); tone >= 0)
                    u = tone;
        }

        // The octave jump goes only into the stored degree, not into u, so the melody continues
        // from the note without the jump.
        step.degree = u + (params.octaveJump > s.octave ? scaleSize : 0);

        const float weight2 = i % 4 == 0 ? 1.0f : (i % 4 == 2 ? 0.6f : 0.0f);
        // Accent scales the change around 0.72: every fourth step rises by 0.28 * accent, while
        // steps weighing 0 fall by up to 0.3 * accent. The result is kept within 0.15 to 1.
        const float v = (weight2 * 0.28f + (1.0f - weight2) * (s.velocity * -0.3f)) * params.accent + 0.72f;
        step.velocity = v < 0.15f ? 0.15f : (v > 1.0f ? 1.0f : v);

        step.slide = params.slide > s.slide;
        step.length = 1;
        step.on = true;
    }

    // Ties hold a note over the rests that follow it, at most two of them.
    for (int j = 0; j < n; ++j)
    {
        auto& step = pattern.steps[(size_t) j];

        if (! step.on || ! (slots[j].tie < params.ties))
            continue;

        // A tie stops before the next note or the pattern's end: it lasts 1 step if the next step
        // is a note or this is the last step, 2 if that holds one step later, and 3 otherwise.
        if (j == n - 1 || pattern.steps[(size_t) j + 1].on)
            step.length = 1;
        else if (j == n - 2 || pattern.steps[(size_t) j + 2].on)
            step.length = 2;
        else
            step.length = 3;
    }

    return pattern;
}

} // namespace pulse
