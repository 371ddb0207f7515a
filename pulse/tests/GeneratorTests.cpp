#include "pulse/Generator.h"
#include "pulse/Harmony.h"
#include "pulse/Rng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace
{
using pulse::GenParams;
using pulse::Pattern;
using pulse::Rng;
using pulse::Step;

// A draw is a multiple of 2^-24, so a value printed to eight digits names
// exactly one draw.
long long units (double value)
{
    return std::llround (value * 16777216.0);
}

TEST (Rng, DrawsMatchTheReferenceVectors)
{
    Rng rhythmOfSeed1 (3);
    for (double expected : { 0.45131737, 0.82209957, 0.33803147, 0.03187424 })
    {
        const float draw = rhythmOfSeed1.next();
        EXPECT_EQ (units (draw), units (expected));
        EXPECT_EQ ((double) draw * 16777216.0, std::floor ((double) draw * 16777216.0)) << "24 bits only";
    }

    Rng zero (0);
    EXPECT_EQ (zero.state, 0x6fecc3ec50dd6918ull);
    EXPECT_EQ (units (zero.next()), units (0.61708975));
}

TEST (Rng, StreamSeedsMatchTheirClosedForms)
{
    for (std::int64_t seed : { 1LL, 42LL, 9999LL, -7LL })
    {
        const auto s = (std::uint64_t) seed;
        EXPECT_EQ (Rng ((std::uint64_t) (3 * seed)).state, s * 0xdaa66d2c7ddf743full + 0x6fecc3ec50dd6918ull);
        EXPECT_EQ (Rng ((std::uint64_t) (3 * seed + 1)).state, s * 0xdaa66d2c7ddf743full + 0xe243da5d027e52dull);
        EXPECT_EQ (Rng ((std::uint64_t) (3 * seed + 2)).state, s * 0xdaa66d2c7ddf743full + 0xac5bb75f4f726142ull);
        EXPECT_EQ (Rng ((std::uint64_t) (7 * seed + 4)).state, s * 0x538454127b096493ull + 0xe8caaad24e07596cull);
        // the mutation stream of cycle `seed`
        EXPECT_EQ (Rng (s * 7919u + 16u).state, s * 0x360e611891144d9bull + 0x53645f8445852a68ull);
    }
}

struct Expected
{
    int index;
    int degree;
    double velocity;
    int length;
};

void expectSounding (const Pattern& p, const Expected& e)
{
    SCOPED_TRACE ("step " + std::to_string (e.index));
    const auto& s = p.steps[(size_t) e.index];
    EXPECT_TRUE (s.on);
    EXPECT_EQ (s.degree, e.degree);
    EXPECT_NEAR (s.velocity, e.velocity, 5.0e-8);
    EXPECT_EQ (s.length, e.length);
    EXPECT_FALSE (s.slide);
}

TEST (Generator, SeedOneGivesTheReferencePattern)
{
    const auto p = pulse::generate (GenParams {});
    ASSERT_EQ (p.length, 16);

    const float downbeat = 0.28f * 0.5f + 0.72f;

    for (const auto& e : std::vector<Expected> { { 0, 11, downbeat, 1 },  { 1, 6, 0.5791063, 1 },
                                                 { 2, 6, 0.7921884, 1 },  { 4, 7, downbeat, 1 },
                                                 { 6, 6, 0.7793728, 1 },  { 8, 11, downbeat, 2 },
                                                 { 10, 6, 0.7921884, 1 }, { 12, 7, downbeat, 1 },
                                                 { 14, 7, 0.7796668, 2 } })
        expectSounding (p, e);

    EXPECT_FLOAT_EQ (downbeat, 0.86f);

    for (int rest : { 3, 5, 7, 9, 11, 13, 15 })
        EXPECT_EQ (p.steps[(size_t) rest], Step {}) << "step " << rest;

    for (int i = 16; i < 32; ++i)
        EXPECT_EQ (p.steps[(size_t) i], Step {});
}

TEST (Generator, SeedFortyTwoGivesTheReferencePattern)
{
    GenParams g;
    g.seed = 42;
    const auto p = pulse::generate (g);

    const int sounding[] = { 0, 3, 4, 6, 7, 8, 12, 14, 15 };
    const int degrees[] = { 16, 4, 2, 8, 0, 7, 2, 8, 0 };

    for (int i = 0, k = 0; i < 16; ++i)
    {
        const bool on = k < 9 && sounding[k] == i;
        EXPECT_EQ (p.steps[(size_t) i].on, on) << "step " << i;

        if (on)
        {
            EXPECT_EQ (p.steps[(size_t) i].degree, degrees[k++]) << "step " << i;
        }
    }

    EXPECT_EQ (p.steps[0].length, 3);

    for (int i : { 4, 12 })
        EXPECT_FLOAT_EQ (p.steps[(size_t) i].velocity, 0.86f);

    for (int i : { 6, 14 })
        EXPECT_NEAR (p.steps[(size_t) i].velocity, 0.7724332, 5.0e-8);

    for (int i : { 7, 15 })
        EXPECT_NEAR (p.steps[(size_t) i].velocity, 0.6874308, 5.0e-8);
}

// Generator inputs varied over seeds and the character amounts that matter.
std::vector<GenParams> variety()
{
    std::vector<GenParams> all;

    for (int seed : { 1, 2, 3, 42, 77, 500, 1234, 9999 })
    {
        for (int scale = 0; scale < 7; scale += 2)
        {
            for (int range : { 1, 2, 3 })
            {
                GenParams g;
                g.seed = seed;
                g.scale = scale;
                g.range = range;
                g.steps = 4 + (seed * 7 + range) % 29;
                g.density = (float) ((seed % 5) * 0.25);
                g.contour = (float) ((seed % 3) * 0.5);
                g.repetition = (float) (((seed + range) % 4) / 3.0);
                g.octaveJump = 0.3f;
                g.ties = 0.5f;
                g.slide = 0.3f;
                all.push_back (g);
            }
        }
    }

    return all;
}

TEST (Generator, EqualInputsGiveEqualPatterns)
{
    for (const auto& g : variety())
        EXPECT_EQ (pulse::generate (g), pulse::generate (g)) << "seed " << g.seed;
}

TEST (Generator, AnAmountChangesOnlyItsOwnField)
{
    struct Case
    {
        const char* name;
        std::function<void (GenParams&)> change;
        std::function<void (Step&)> forget; // clears the field the amount may change
    };

    const Case cases[] = {
        { "accent", [] (GenParams& g) { g.accent = 0.93f; }, [] (Step& s) { s.velocity = 0.0f; } },
        { "ties", [] (GenParams& g) { g.ties = 0.8f; }, [] (Step& s) { s.length = 0; } },
    };

    for (const auto& c : cases)
    {
        int changed = 0;

        for (const auto& g : variety())
        {
            auto other = g;
            c.change (other);
            auto a = pulse::generate (g), b = pulse::generate (other);
            changed += a != b ? 1 : 0;

            for (auto* p : { &a, &b })
                for (auto& s : p->steps)
                    c.forget (s);

            EXPECT_EQ (a, b) << c.name << ", seed " << g.seed;
        }

        EXPECT_GT (changed, 0) << c.name << " changed nothing at all";
    }
}

TEST (Generator, PatternsKeepTheirInvariants)
{
    for (const auto& g : variety())
    {
        SCOPED_TRACE ("seed " + std::to_string (g.seed) + " steps " + std::to_string (g.steps));
        const auto p = pulse::generate (g);
        const int size = (int) pulse::scales()[(size_t) g.scale].intervals.size();
        const int top = std::max (size, g.range * size);

        ASSERT_EQ (p.length, g.steps);
        EXPECT_TRUE (p.steps[0].on);

        for (int i = 0; i < 32; ++i)
        {
            const auto& s = p.steps[(size_t) i];

            if (i >= p.length || ! s.on)
            {
                EXPECT_EQ (s, Step {}) << "step " << i;
                continue;
            }

            EXPECT_GE (s.degree, 0);
            EXPECT_LE (s.degree, top + size);
            EXPECT_GE (s.velocity, 0.15f);
            EXPECT_LE (s.velocity, 1.0f);
            EXPECT_GE (s.length, 1);
            EXPECT_LE (i + s.length, p.length) << "a tie reaches past the last step";

            for (int j = i + 1; j < i + s.length; ++j)
                EXPECT_FALSE (p.steps[(size_t) j].on) << "a tie runs over a sounding step";
        }

        EXPECT_EQ (p.steps[(size_t) p.length - 1].length, 1);
    }
}

TEST (Generator, LengthAndMotifFolding)
{
    struct Case
    {
        int steps;
        int length;
        int motif; // 0: no repetition possible
    };

    for (const auto& c : { Case { -3, 1, 0 }, Case { 0, 1, 0 }, Case { 7, 7, 0 },
                           Case { 9, 9, 4 }, Case { 16, 16, 8 }, Case { 100, 32, 16 } })
    {
        SCOPED_TRACE ("steps " + std::to_string (c.steps));

        for (int seed : { 1, 5, 42 })
        {
            GenParams once, repeated;
            once.seed = repeated.seed = seed;
            once.steps = repeated.steps = c.steps;
            once.ties = repeated.ties = 0.0f;
            once.repetition = 0.0f;
            repeated.repetition = 1.0f;

            const auto a = pulse::generate (once), b = pulse::generate (repeated);
            EXPECT_EQ (b.length, c.length);
            EXPECT_TRUE (b.steps[0].on);

            if (c.motif == 0)
            {
                EXPECT_EQ (a, b);
                continue;
            }

            for (int i = c.motif; i < c.length; ++i)
                EXPECT_EQ (b.steps[(size_t) i], b.steps[(size_t) (i - c.motif)]) << "step " << i;
        }
    }
}

TEST (Generator, CharacterAmountsAtTheirEnds)
{
    for (int seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        GenParams g;
        g.seed = seed;

        {
            auto sparse = g;
            sparse.density = 0.0f;
            sparse.repetition = 0.0f;
            const auto p = pulse::generate (sparse);

            for (int i = 1; i < 16; ++i)
                EXPECT_FALSE (p.steps[(size_t) i].on);

            EXPECT_TRUE (p.steps[0].on);
        }

        {
            auto flat = g;
            flat.accent = 0.0f;
            for (auto& s : pulse::generate (flat).steps)
            {
                if (s.on)
                {
                    EXPECT_FLOAT_EQ (s.velocity, 0.72f);
                }
            }
        }

        {
            auto untied = g;
            untied.ties = 0.0f;
            untied.slide = 0.0f;
            for (auto& s : pulse::generate (untied).steps)
            {
                EXPECT_EQ (s.length, 1);
                EXPECT_FALSE (s.slide);
            }
        }

        {
            // Octave jumps lift a note without moving the walk, so every
            // degree is the plain walk's plus one octave.
            auto grounded = g, lifted = g;
            grounded.repetition = lifted.repetition = 0.0f; // a repeat walks on from the lifted copy
            grounded.octaveJump = 0.0f;
            lifted.octaveJump = 1.0f;
            lifted.slide = grounded.slide = 1.0f;
            const auto a = pulse::generate (grounded), b = pulse::generate (lifted);

            for (int i = 0; i < a.length; ++i)
            {
                ASSERT_EQ (a.steps[(size_t) i].on, b.steps[(size_t) i].on);

                if (a.steps[(size_t) i].on)
                {
                    EXPECT_EQ (b.steps[(size_t) i].degree, a.steps[(size_t) i].degree + 7);
                    EXPECT_TRUE (b.steps[(size_t) i].slide);
                }
            }
        }
    }
}

// A melody starts on the root, third or fifth of the chord: in the lowest
// octave over a range of one, an octave up over two or more.
TEST (Generator, MelodyStartsOnAChordTone)
{
    struct Case
    {
        int scale, range;
        std::set<int> starts;
    };

    for (const auto& c : { Case { 0, 1, { 0, 2, 4 } }, Case { 0, 2, { 7, 9, 11 } }, Case { 0, 3, { 7, 9, 11 } },
                           Case { 4, 1, { 0, 2, 4 } }, Case { 4, 2, { 5, 7, 9 } } })
    {
        SCOPED_TRACE ("scale " + std::to_string (c.scale) + " range " + std::to_string (c.range));
        std::set<int> starts;

        for (int seed = 1; seed <= 100; ++seed)
        {
            GenParams g;
            g.seed = seed;
            g.scale = c.scale;
            g.range = c.range;
            g.octaveJump = 0.0f;
            starts.insert (pulse::generate (g).steps[0].degree);
        }

        EXPECT_EQ (starts, c.starts);
    }
}

// The walk between sounding steps that are neither repeats nor chord snaps.
std::vector<int> freeMoves (const GenParams& g)
{
    const auto p = pulse::generate (g);
    std::vector<int> moves;
    int previous = -1;

    for (int i = 0; i < p.length; ++i)
    {
        if (! p.steps[(size_t) i].on)
            continue;

        if (previous >= 0 && i % 4 != 0)
            moves.push_back (std::abs (p.steps[(size_t) i].degree - previous));

        previous = p.steps[(size_t) i].degree;
    }

    return moves;
}

TEST (Generator, ContourDecidesTheLeaps)
{
    int leaps = 0;

    for (int seed = 1; seed <= 60; ++seed)
    {
        GenParams g;
        g.seed = seed;
        g.steps = 32;
        g.repetition = 0.0f;
        g.octaveJump = 0.0f;
        g.density = 1.0f;

        g.contour = 0.0f;
        for (int m : freeMoves (g))
            EXPECT_LE (m, 2) << "seed " << seed;

        g.contour = 1.0f;
        for (int m : freeMoves (g))
            leaps += m >= 3 ? 1 : 0;
    }

    EXPECT_GT (leaps, 100);
}

// A move past either end of the walk is reflected back into it. Each case's
// step 1 leaps (contour 1: its leap draw is below 0.6) from the start degree;
// the numbers are worked out from the slot's draws.
TEST (Generator, MovesReflectAtTheEndsOfTheRange)
{
    struct Case
    {
        int seed, range;
        int start; // step 0
        int next;  // step 1
    };

    for (const auto& c : {
             // start draw 0.786 gives 11; up (direction 0.807) by 4 (size 0.542) to 15, past top 14
             Case { 30, 2, 11, 13 },
             // start draw 0.670 gives 4; up (0.885) by 5 (0.821) to 9, past top 7
             Case { 29, 1, 4, 5 },
             // start draw 0.256 gives 0; down (0.274) by 5 (0.977) to -5, below 0
             Case { 41, 1, 0, 5 },
         })
    {
        SCOPED_TRACE ("seed " + std::to_string (c.seed));
        GenParams g;
        g.seed = c.seed;
        g.range = c.range;
        g.contour = 1.0f;
        g.density = 1.0f;
        g.octaveJump = 0.0f;
        const auto p = pulse::generate (g);

        EXPECT_EQ (p.steps[0].degree, c.start);
        ASSERT_TRUE (p.steps[1].on);
        EXPECT_EQ (p.steps[1].degree, c.next);
    }
}

TEST (Generator, PentatonicOverOneOctave)
{
    for (int seed = 1; seed <= 60; ++seed)
    {
        GenParams g;
        g.seed = seed;
        g.scale = 4;
        g.range = 1;
        g.octaveJump = 0.0f;
        g.density = 1.0f;

        for (auto& s : pulse::generate (g).steps)
        {
            if (s.on)
            {
                EXPECT_LE (s.degree, 5);
            }
        }

        // Stored degrees reach one octave above the walk.
        g.octaveJump = 1.0f;
        for (auto& s : pulse::generate (g).steps)
            if (s.on)
            {
                EXPECT_GE (s.degree, 5);
                EXPECT_LE (s.degree, 10);
            }
    }
}

// The degrees of the downbeats 4, 8 and 12 over one pentatonic octave, split
// by the slot's snap draw: below 0.7 the step is snapped to a chord tone,
// otherwise it keeps the degree its move reached.
struct Downbeats
{
    std::set<int> snapped, kept;
};

Downbeats pentatonicDownbeats()
{
    Downbeats downbeats;

    for (int seed = 1; seed <= 200; ++seed)
    {
        GenParams g;
        g.seed = seed;
        g.scale = 4;
        g.range = 1;
        g.octaveJump = 0.0f;
        g.density = 1.0f;   // steps 4, 8 and 12 always sound
        g.repetition = 0.0f;
        const auto pattern = pulse::generate (g);

        Rng pitch ((std::uint64_t) (3 * seed + 1)); // direction, size, leap, snap, octave per slot
        for (int i = 0; i < pattern.length; ++i)
        {
            float draws[5];
            for (auto& d : draws)
                d = pitch.next();

            if (i > 0 && i % 4 == 0)
                (draws[3] < 0.7f ? downbeats.snapped : downbeats.kept).insert (pattern.steps[(size_t) i].degree);
        }
    }

    return downbeats;
}

// Over one pentatonic octave the chord tones within range are 0, 2, 4 and 5,
// the root an octave up included: a chord snap lands on each of them and on
// nothing else.
TEST (Generator, ChordSnapOverOneOctaveReachesTheUpperRoot)
{
    EXPECT_EQ (pentatonicDownbeats().snapped, (std::set<int> { 0, 2, 4, 5 }));
}

// A downbeat whose snap draw is 0.7 or more is left where its move took it,
// so it also lands on the degrees between the chord tones.
TEST (Generator, DownbeatsWithoutChordSnapKeepTheirMove)
{
    EXPECT_EQ (pentatonicDownbeats().kept, (std::set<int> { 0, 1, 2, 3, 4, 5 }));
}

// Seven in ten downbeats are snapped to a chord tone. A range of -2 walks as
// a range of 1 does (same top, same start) but finds no chord tone to snap
// to, so it shows where each move lands. Up to the first downbeat that lands
// off the chord tones (0, 2, 4, 7 of the minor scale over one octave) both
// walks are the same; there a snap, and only a snap, moves the range-1 note,
// onto a chord tone. One such downbeat per seed; the share must lie within
// four binomial standard deviations of 0.7.
TEST (Generator, SevenInTenDownbeatsSnapToAChordTone)
{
    const std::set<int> chordTones { 0, 2, 4, 7 };
    int trials = 0, snapped = 0, offChord = 0;

    for (int seed = 1; seed <= 3000; ++seed)
    {
        GenParams g;
        g.seed = seed;
        g.steps = 32;
        g.density = 1.0f; // every downbeat sounds
        g.repetition = 0.0f;
        g.octaveJump = 0.0f;
        g.range = 1;
        const auto snapping = pulse::generate (g);
        g.range = -2;
        const auto landing = pulse::generate (g);

        for (int i = 4; i < 32; i += 4)
        {
            const int landed = landing.steps[(size_t) i].degree;

            if (chordTones.count (landed) == 0)
            {
                const int degree = snapping.steps[(size_t) i].degree;
                ++trials;
                snapped += degree != landed ? 1 : 0;
                offChord += degree != landed && chordTones.count (degree) == 0 ? 1 : 0;
                break;
            }
        }
    }

    EXPECT_EQ (offChord, 0) << "snaps that missed the chord tones";
    ASSERT_GT (trials, 2000);
    EXPECT_NEAR ((double) snapped / trials, 0.7, 4.0 * std::sqrt (0.7 * 0.3 / trials)) << snapped << " of " << trials;
}
} // namespace
