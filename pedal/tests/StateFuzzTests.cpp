// A few seconds of states mutated from the six programs' real saved states.
// Whatever a program accepts it saves in a form that loads again to the same
// bytes; whatever it refuses leaves it as it was, byte for byte.

#include "pedal/tests/SixPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <iterator>

using namespace vellmark::test;

namespace
{
constexpr juce::int64 fuzzSeed = 0x5eed2026;
constexpr int casesPerProgram = 2000;

// A share of accepted cases far from what the mutations give (about one in
// seven) means the reader refuses what it should read, or the processors
// change on states they should refuse.
constexpr double fewestAccepted = 0.05;
constexpr double mostAccepted = 0.5;

// Pieces of markup and bytes that took a parser somewhere it should not go.
const char* const markup[] {
    "<?", "?>", "<?x?>a", "<!--", "-->", "<![CDATA[", "]]>", "\"", "'", "<", ">", "/>", "&", "&#", "&amp;",
    "&#1114112;", "&#xD800;", "&#0;", "&#1;", "&x;", "=\"1\"", " x=\"1\"", "<b>", "</b>", "<PARAM id=\"bypass\"/>",
    "<!DOCTYPE x [<!ENTITY a \"&a;&a;\">]>", "\x80", "\xc0", "\xc3", "\xe1", "\xed\xa0\x80", "\xef\xbf\xbe",
    "\xf4\x90\x80\x80", "\xf5", "\xff", "\t", "\r\n", " ",
};

// Text a value may hold, most of which the writer spells another way.
const char* const valueText[] {
    "1", "-", ".", "e5", "E-3", "x", " ", "'", ">", "\t", "\r\n", "&amp;", "&quot;", "&lt;", "&#9;", "&#13;",
    "&#233;", "&#x1F600;", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xb5", "^`\x7f", "0000000000", "99999999999",
};

void insert (juce::MemoryBlock& text, size_t at, const char* piece)
{
    text.insert (piece, std::strlen (piece), at);
}

// Where `c` next occurs from `at` on, or the end.
size_t next (const juce::MemoryBlock& text, size_t at, char c)
{
    while (at < text.getSize() && text[at] != c)
        ++at;

    return at;
}

// One to three changes to the text: a byte changed, markup, bytes or text
// in a value inserted, deep nesting, a range removed or repeated, an element
// repeated, the text cut short.
juce::MemoryBlock mutated (const juce::MemoryBlock& blob, juce::Random& random)
{
    juce::MemoryBlock text (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);

    for (int changes = 1 + random.nextInt (3); --changes >= 0 && text.getSize() > 0;)
    {
        const auto size = (int) text.getSize();
        const auto at = (size_t) random.nextInt (size);
        const auto upTo64 = [&] { return (size_t) random.nextInt (juce::jmin (64, size - (int) at) + 1); };

        switch (random.nextInt (9))
        {
            case 0:
                text[at] = (char) random.nextInt (256);
                break;
            case 1:
                insert (text, at, markup[random.nextInt ((int) std::size (markup))]);
                break;
            case 2:
            case 3:
            {
                const auto quote = next (text, at, '"');
                if (quote < text.getSize())
                    insert (text, quote + 1, valueText[random.nextInt ((int) std::size (valueText))]);
                break;
            }
            case 4:
                insert (text, at, repeated ("<a>", random.nextInt (20000)).c_str());
                break;
            case 5:
                text.removeSection (at, upTo64());
                break;
            case 6:
            {
                const juce::MemoryBlock piece (static_cast<const char*> (text.getData()) + at, upTo64());
                for (int i = 1 + random.nextInt (8); --i >= 0;)
                    text.insert (piece.getData(), piece.getSize(), at);
                break;
            }
            case 7:
            {
                const auto open = next (text, at, '<');
                const auto close = next (text, open, '>');
                if (close < text.getSize())
                {
                    const juce::MemoryBlock element (static_cast<const char*> (text.getData()) + open, close + 1 - open);
                    text.insert (element.getData(), element.getSize(), open);
                }
                break;
            }
            default:
                text.setSize (at);
                break;
        }
    }

    // Mostly a length field that fits the text, sometimes one that does not.
    return blobOfBytes (text.getData(), text.getSize(), random.nextInt (10) == 0 ? random.nextInt() : (int) text.getSize());
}
} // namespace

TEST (StateFuzz, MutatedSavedStatesLoadSafely)
{
    std::cout << "seed " << fuzzSeed << ", " << casesPerProgram << " mutated states per program" << std::endl;
    juce::Random random (fuzzSeed);
    int accepted = 0;
    double slowestLoad = 0;
    const auto start = std::chrono::steady_clock::now();

    for (const auto& program : sixPrograms())
    {
        std::vector<juce::MemoryBlock> seeds;

        for (auto& state : savedStatesOf (program, random, 2))
            seeds.push_back (std::move (state.blob));

        // Two processors holding states of their own, alike but for every
        // parameter, which an accepted state sets in both. Each case loads
        // into both: one that leaves the first as it was was refused and
        // must leave the second as it was too; one that was accepted must
        // leave both holding the same.
        auto first = program.make();
        program.choosePreset (*first, random.nextInt (program.numPresets));
        program.makeOwn (*first, random);
        randomiseParameters (*first, random);
        auto second = program.make();
        load (*second, stateOf (*first));
        randomiseParameters (*second, random);
        const auto firstHeld = stateOf (*first);
        const auto secondHeld = stateOf (*second);
        int acceptedHere = 0;

        for (int i = 0; i < casesPerProgram; ++i)
        {
            const auto blob = mutated (seeds[(size_t) random.nextInt ((int) seeds.size())], random);
            const auto failure = [&] (const char* what, const juce::MemoryBlock& saved)
            {
                return std::string (program.name) + ", case " + std::to_string (i) + ": " + what
                     + "\nmutated: " + juce::String::toHexString (blob.getData(), (int) blob.getSize(), 0).toStdString()
                     + "\nsaved: " + xmlTextOf (saved).toStdString();
            };

            const auto loadStart = std::chrono::steady_clock::now();
            load (*first, blob);
            slowestLoad = std::max (slowestLoad, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - loadStart).count());
            load (*second, blob);

            const auto saved = stateOf (*first);
            const auto savedBySecond = stateOf (*second);

            if (saved == firstHeld)
            {
                if (savedBySecond != secondHeld)
                {
                    ADD_FAILURE() << failure ("a refused state changed a processor that held another", savedBySecond);
                    return;
                }
                continue;
            }

            ++acceptedHere;

            if (savedBySecond != saved)
            {
                ADD_FAILURE() << failure ("an accepted state left two processors holding different states", savedBySecond);
                return;
            }

            auto next = program.make();
            load (*next, saved);

            if (stateOf (*next) != saved)
            {
                ADD_FAILURE() << failure ("a state saved from the mutated one loads differently", saved);
                return;
            }

            load (*first, firstHeld);
            load (*second, secondHeld);
        }

        const auto share = (double) acceptedHere / casesPerProgram;
        EXPECT_GE (share, fewestAccepted) << program.name << " accepted " << acceptedHere << " of " << casesPerProgram;
        EXPECT_LE (share, mostAccepted) << program.name << " accepted " << acceptedHere << " of " << casesPerProgram;
        std::cout << program.name << ": " << acceptedHere << " accepted" << std::endl;
        accepted += acceptedHere;
    }

    std::cout << 6 * casesPerProgram << " cases, " << accepted << " accepted, slowest load "
              << slowestLoad << " ms, all in "
              << std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() << " s" << std::endl;
}
