#include "pulse/Generator.h"
#include "pulse/Harmony.h"
#include "pulse/MidiClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using pulse::Pattern;
using pulse::PlaySettings;

// One note event of a clip's melody track.
struct Note
{
    int tick;
    bool on;
    int note;
    int velocity;

    bool operator== (const Note& o) const { return tick == o.tick && on == o.on && note == o.note && velocity == o.velocity; }
};

std::ostream& operator<< (std::ostream& os, const Note& n)
{
    return os << (n.on ? "on " : "off ") << n.note << " v" << n.velocity << " @" << n.tick;
}

Note on (int tick, int note, int velocity) { return { tick, true, note, velocity }; }
Note off (int tick, int note) { return { tick, false, note, 0 }; }

juce::MemoryBlock clipBytes (const Pattern& pattern, const PlaySettings& settings, int bars)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (pulse::writeClip (out, pattern, settings, bars));
    return out.getMemoryBlock();
}

// The clip read back: its melody track's notes and where its tracks end.
struct Clip
{
    std::vector<Note> notes;
    std::vector<int> trackEnds;
    int format = 0;
};

Clip readClip (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile file;
    int format = 0;
    EXPECT_TRUE (file.readFrom (in, false, &format));
    EXPECT_EQ (file.getTimeFormat(), 960);
    EXPECT_EQ (file.getNumTracks(), 2);

    Clip clip;
    clip.format = format;

    for (int t = 0; t < file.getNumTracks(); ++t)
        clip.trackEnds.push_back ((int) file.getTrack (t)->getEndTime());

    if (auto* melody = file.getTrack (1))
        for (auto* e : *melody)
            if (e->message.isNoteOnOrOff())
                clip.notes.push_back ({ (int) e->message.getTimeStamp(), e->message.isNoteOn(), e->message.getNoteNumber(),
                                        e->message.isNoteOn() ? e->message.getVelocity() : 0 });

    return clip;
}

Clip clipOf (const Pattern& pattern, const PlaySettings& settings, int bars)
{
    return readClip (clipBytes (pattern, settings, bars));
}

// The note events of a clip's melody track (its second track) in the order
// the file holds them, read from the bytes themselves: JUCE's MidiFile puts
// note-offs before note-ons of the same tick whatever order the file has.
std::vector<Note> notesAsWritten (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const size_t size = bytes.getSize();
    std::vector<Note> notes;
    bool broken = false;

    const auto byteAt = [&] (size_t at) -> int
    {
        if (at < size)
            return data[at];

        broken = true;
        return 0;
    };
    const auto sizeAt = [&] (size_t at) { return (size_t) byteAt (at) << 24 | (size_t) byteAt (at + 1) << 16
                                               | (size_t) byteAt (at + 2) << 8 | (size_t) byteAt (at + 3); };

    // The header chunk, then the meta track, then the melody.
    size_t chunk = 8 + sizeAt (4);
    chunk += 8 + sizeAt (chunk + 4);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) data + chunk, 4), "MTrk");

    const size_t end = chunk + 8 + sizeAt (chunk + 4);
    size_t at = chunk + 8;
    int tick = 0;
    int status = 0;

    const auto number = [&]
    {
        int value = 0;

        for (int b = 0x80; (b & 0x80) != 0 && ! broken;)
        {
            b = byteAt (at++);
            value = (value << 7) | (b & 0x7f);
        }

        return value;
    };

    while (at < end && ! broken)
    {
        tick += number();

        if ((byteAt (at) & 0x80) != 0)
            status = byteAt (at++); // else the running status holds

        if (status == 0xff)
        {
            ++at;           // meta type
            at += (size_t) number();
            continue;
        }

        const int kind = status & 0xf0;
        EXPECT_TRUE (kind == 0x80 || kind == 0x90) << "status " << status << " at tick " << tick;
        EXPECT_EQ (status & 0x0f, 0) << "channel 1";
        const int note = byteAt (at++);
        const int velocity = byteAt (at++);
        notes.push_back ({ tick, kind == 0x90, note, velocity });
    }

    EXPECT_FALSE (broken) << "the track runs past the end of the file";
    return notes;
}

// The processor's defaults: key A, octave 2, Minor, "i VI III VII", 1/16, gate 0.5.
PlaySettings defaults()
{
    PlaySettings s;
    s.rootNote = 45;
    s.progression = 1;
    return s;
}

// Every step sounding, one degree each, no ties or slides.
Pattern everyStep (int length)
{
    Pattern p;
    p.length = length;

    for (int i = 0; i < length; ++i)
    {
        p.steps[(size_t) i].on = true;
        p.steps[(size_t) i].degree = i % 7;
    }

    return p;
}

int noteOns (const Clip& clip)
{
    int count = 0;

    for (auto& n : clip.notes)
        count += n.on ? 1 : 0;

    return count;
}

TEST (MidiClip, DefaultMelodyOneBarIsExactlyTheseBytes)
{
    const unsigned char expected[] = {
        0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x03, 0xC0,
        0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x0D,
        0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60, 0x9E, 0x00, 0xFF, 0x2F, 0x00,
        0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x53,
        0x00, 0x90, 0x40, 0x56,  0x78, 0x80, 0x40, 0x00,        // 0: on 64 v86, 120: off
        0x78, 0x90, 0x37, 0x3A,  0x78, 0x80, 0x37, 0x00,        // 240: on 55 v58, 360: off
        0x78, 0x90, 0x37, 0x4F,  0x78, 0x80, 0x37, 0x00,        // 480: on 55 v79, 600: off
        0x82, 0x68, 0x90, 0x39, 0x56,  0x78, 0x80, 0x39, 0x00,  // 960: on 57 v86, 1080: off
        0x82, 0x68, 0x90, 0x37, 0x4E,  0x78, 0x80, 0x37, 0x00,  // 1440: on 55 v78, 1560: off
        0x82, 0x68, 0x90, 0x40, 0x56,  0x82, 0x68, 0x80, 0x40, 0x00, // 1920: on 64 v86, 2280: off
        0x78, 0x90, 0x37, 0x4F,  0x78, 0x80, 0x37, 0x00,        // 2400: on 55 v79, 2520: off
        0x82, 0x68, 0x90, 0x39, 0x56,  0x78, 0x80, 0x39, 0x00,  // 2880: on 57 v86, 3000: off
        0x82, 0x68, 0x90, 0x39, 0x4E,  0x82, 0x68, 0x80, 0x39, 0x00, // 3360: on 57 v78, 3720: off
        0x78, 0xFF, 0x2F, 0x00,                                 // 3840: end of track
    };
    static_assert (sizeof (expected) == 126);

    const auto bytes = clipBytes (pulse::generate ({}), defaults(), 1);
    ASSERT_EQ (bytes.getSize(), sizeof (expected));
    EXPECT_EQ (0, memcmp (bytes.getData(), expected, sizeof (expected)));
}

TEST (MidiClip, StepsFillTheBarsAtEveryRate)
{
    struct Case
    {
        int bars;
        int rate;        // index of 1/8, 1/16, 1/16T, 1/32
        int steps;
    };

    const double ratePpq[] = { 0.5, 0.25, 1.0 / 6.0, 0.125 };

    for (auto c : { Case { 4, 1, 64 }, Case { 4, 2, 96 }, Case { 8, 0, 64 }, Case { 1, 3, 32 } })
    {
        auto settings = defaults();
        settings.stepPpq = ratePpq[c.rate];
        const auto clip = clipOf (everyStep (16), settings, c.bars);

        EXPECT_EQ (noteOns (clip), c.steps) << c.bars << " bars at rate " << c.rate;
        EXPECT_EQ (clip.format, 1);
        EXPECT_EQ (clip.trackEnds, (std::vector<int> { c.bars * 3840, c.bars * 3840 }));
        ASSERT_FALSE (clip.notes.empty());
        EXPECT_LT (clip.notes.back().tick, c.bars * 3840 + 1);
    }
}

TEST (MidiClip, BarsOutsideTheBoxAreFolded)
{
    for (auto [asked, bars] : { std::pair { 0, 1 }, std::pair { -3, 1 }, std::pair { 9, 8 }, std::pair { 1 << 30, 8 } })
        EXPECT_EQ (clipOf (everyStep (16), defaults(), asked).trackEnds.back(), bars * 3840) << asked;
}

TEST (MidiClip, NoteReachingPastTheEndIsCutThere)
{
    auto pattern = everyStep (4);
    pattern.steps[3].length = 3; // would end two steps after the bar
    pattern.steps[3].degree = 6;

    const auto clip = clipOf (pattern, defaults(), 1);
    EXPECT_EQ (clip.notes.back(), off (3840, pulse::noteFor (6, 0, pulse::scales()[0].intervals, 45)));

    pattern.steps[3].slide = true;
    EXPECT_EQ (clipOf (pattern, defaults(), 1).notes.back().tick, 3840);
}

TEST (MidiClip, ChordsChangeEveryBarAndOneBarUsesTheFirst)
{
    // "i VI III VII": the melody moves 0, −2, +2, −1 degrees in bars 1 to 4.
    const auto& minor = pulse::scales()[0].intervals;
    auto pattern = everyStep (16);

    for (auto& s : pattern.steps)
        s.degree = 7;

    const auto oneBar = clipOf (pattern, defaults(), 1);
    for (auto& n : oneBar.notes)
        EXPECT_EQ (n.note, pulse::noteFor (7, 0, minor, 45)) << n;

    const auto eightBars = clipOf (pattern, defaults(), 8);
    const int chords[] = { 0, 5, 2, 6 };

    for (auto& n : eightBars.notes)
    {
        if (n.on)
            EXPECT_EQ (n.note, pulse::noteFor (7, chords[(n.tick / 3840) % 4], minor, 45)) << n;
    }
}

TEST (MidiClip, RepeatedPitchEndsTheEarlierNoteWhereItStartsAgain)
{
    struct Case
    {
        const char* name;
        bool slide;
        int length;
        float gate;
    };

    for (auto c : { Case { "slide", true, 1, 0.5f }, Case { "full gate", false, 1, 1.0f }, Case { "tie", false, 3, 0.5f } })
    {
        SCOPED_TRACE (c.name);
        Pattern pattern;
        pattern.length = 4;
        pattern.steps[0] = { true, 3, 1.0f, c.length, c.slide };
        pattern.steps[1] = { true, 3, 1.0f, 1, false };

        auto settings = defaults();
        settings.gate = c.gate;
        settings.stepPpq = 0.25;
        const int note = pulse::noteFor (3, 0, pulse::scales()[0].intervals, 45);

        // In the file's own order: at tick 240 the note-off comes first.
        const auto notes = notesAsWritten (clipBytes (pattern, settings, 1));
        ASSERT_GE (notes.size(), 4u);
        const std::vector<Note> firstFour (notes.begin(), notes.begin() + 4);
        EXPECT_EQ (firstFour, (std::vector<Note> { on (0, note, 100), off (240, note), on (240, note, 100),
                                                   off (240 + (int) (c.gate * 240), note) }));
    }
}

TEST (MidiClip, EveryNoteEndsOnceAndAfterItStartsAcrossTheWholeClip)
{
    // Five steps against a bar of 16: a tie cut short by its own pitch, a
    // slide into its own pitch and a tie reaching over the next pass.
    Pattern pattern;
    pattern.length = 5;
    pattern.steps[0] = { true, 3, 1.0f, 3, false };
    pattern.steps[1] = { true, 3, 0.8f, 1, false };
    pattern.steps[2] = { true, 5, 1.0f, 1, true };
    pattern.steps[3] = { true, 5, 0.8f, 1, false };
    pattern.steps[4] = { true, 0, 0.6f, 3, false };

    struct Case
    {
        float gate, swing;
        double stepPpq;
        int bars;
    };

    const auto ticks = [] (double quarters) { return juce::roundToInt (quarters * 960.0); };

    for (auto c : { Case { 0.5f, 0.0f, 0.25, 4 }, Case { 1.0f, 0.5f, 0.25, 4 }, Case { 0.2f, 1.0f, 1.0 / 6.0, 2 },
                    Case { 0.8f, 0.0f, 0.5, 8 } })
    {
        SCOPED_TRACE ("gate " + juce::String (c.gate) + ", swing " + juce::String (c.swing) + ", step "
                      + juce::String (c.stepPpq) + ", " + juce::String (c.bars) + " bars");
        auto settings = defaults();
        settings.gate = c.gate;
        settings.swing = c.swing;
        settings.stepPpq = c.stepPpq;
        const auto notes = notesAsWritten (clipBytes (pattern, settings, c.bars));

        // Each step in turn: where it starts and where it would end alone
        // (odd steps swung late, ties and slides held, cut at the clip's end).
        const double total = c.bars * 4.0;
        std::vector<std::pair<int, int>> steps;

        for (int k = 0; k * c.stepPpq < total; ++k)
        {
            const auto& s = pattern.steps[(size_t) (k % pattern.length)];
            const double start = k * c.stepPpq + (k % 2 == 1 ? c.swing * c.stepPpq * 0.33 : 0.0);
            const double held = s.slide ? s.length + 0.2 : std::max (c.gate + s.length - 1.0, 0.05);
            steps.push_back ({ ticks (start), ticks (std::min (start + held * c.stepPpq, total)) });
        }

        size_t ons = 0, offs = 0;

        for (auto n = notes.begin(); n != notes.end(); ++n)
        {
            if (! n->on)
            {
                ++offs;
                continue;
            }

            ASSERT_LT (ons, steps.size()) << *n;
            const auto [start, aloneEnd] = steps[ons++];
            EXPECT_EQ (n->tick, start) << *n;

            // The next event of its pitch is its note-off, later than the
            // note-on: where the note ends alone, or where the pitch starts again.
            const auto samePitch = [&] (const Note& m) { return m.note == n->note; };
            const auto end = std::find_if (n + 1, notes.end(), samePitch);
            ASSERT_NE (end, notes.end()) << *n << " never ends";
            EXPECT_FALSE (end->on) << *n << " sounds again before it ends";
            EXPECT_GT (end->tick, n->tick) << *n << " has no length";

            const auto again = std::find_if (end, notes.end(), [&] (const Note& m) { return m.on && samePitch (m); });
            EXPECT_EQ (end->tick, again == notes.end() ? aloneEnd : std::min (aloneEnd, again->tick)) << *n;
        }

        EXPECT_EQ (ons, steps.size());
        EXPECT_EQ (offs, ons); // with each note-on's own note-off found above: no stray note-offs
    }
}

TEST (MidiClip, SwungStepsAreLate)
{
    auto settings = defaults();
    settings.swing = 1.0f;
    const auto clip = clipOf (everyStep (16), settings, 1);

    // Odd steps a third of a step (0.0825 quarter note) late.
    EXPECT_EQ (clip.notes[2], on (240 + 79, clip.notes[2].note, clip.notes[2].velocity));
    EXPECT_EQ (clip.notes[4].tick, 480);
}

TEST (MidiClip, FileNames)
{
    struct Case
    {
        int rootNote, scale, seed;
        const char* name;
    };

    for (auto c : { Case { 45, 0, 1, "Pulse A Minor seed1.mid" },
                    Case { 13, 1, 9999, "Pulse Cs HarmonicMinor seed9999.mid" },
                    Case { 66, 4, 42, "Pulse Fs MinorPentatonic seed42.mid" },
                    Case { 95, 5, 7, "Pulse B PhrygianDominant seed7.mid" },
                    Case { 12, 6, 300, "Pulse C Major seed300.mid" } })
    {
        PlaySettings s;
        s.rootNote = c.rootNote;
        s.scale = c.scale;
        EXPECT_EQ (pulse::clipFileName (s, c.seed), c.name);
    }
}

} // namespace
