#pragma once

// A drum machine at 48 kHz with a fake host, for the processor tests.

#include "drums/DrumProcessor.h"
#include "tests/support/FakePlayHead.h"

#include <cmath>
#include <vector>

namespace vellmark::test
{

struct Onset
{
    long long sample; // from the start of the run
    int voice;
    float velocity;

    bool operator== (const Onset& o) const
    {
        return sample == o.sample && voice == o.voice && velocity == o.velocity;
    }
};

inline std::ostream& operator<< (std::ostream& s, const Onset& o)
{
    return s << "{" << o.sample << ", voice " << o.voice << ", " << o.velocity << "}";
}

struct DrumRig
{
    static constexpr double rate = 48000.0;

    explicit DrumRig (int maxBlock = 512)
    {
        drums.setPlayHead (&playHead);
        drums.prepareToPlay (rate, maxBlock);
    }

    void set (const juce::String& id, float plainValue)
    {
        auto* p = drums.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    void clearPattern()
    {
        for (auto& row : drums.pattern)
            for (auto& cell : row)
                cell.store (0);
    }

    // Voice v's row from a 16-character text: 'X' accent, 'x' on.
    void setRow (int v, const char* row)
    {
        for (int s = 0; s < 16; ++s)
            drums.pattern[v][s].store (row[s] == 'X' ? 2 : (row[s] == 'x' ? 1 : 0));
    }

    // One block of n samples; while `playing`, the host reports the position
    // of the block's first sample at `bpm`. Returns the hits that started in it.
    std::vector<Onset> block (int n, juce::MidiBuffer midi = {})
    {
        if (playing)
            playHead.position = FakePlayHead::playing (bpm, startPpq + (double) sample * bpm / 60.0 / rate);

        buffer.setSize (2, n, false, false, true);
        drums.processBlock (buffer, midi);

        std::vector<Onset> started;

        for (auto& h : drums.engine.hits)
        {
            const auto age = std::lround (h.t * rate); // samples since the hit started

            if (h.active && h.fadeRate == 0.0f && age <= n)
                started.push_back ({ sample + n - age, (int) (&h - drums.engine.hits) / 2, h.velocity });
        }

        std::sort (started.begin(), started.end(), [] (auto& a, auto& b)
                   { return a.sample != b.sample ? a.sample < b.sample : a.voice < b.voice; });
        sample += n;
        return started;
    }

    // Runs `total` samples in blocks of `n` and collects every onset.
    std::vector<Onset> run (long long total, int n)
    {
        std::vector<Onset> all;

        for (long long done = 0; done < total; done += n)
            for (auto& o : block ((int) std::min<long long> (n, total - done)))
                all.push_back (o);

        return all;
    }

    DrumProcessor drums;
    FakePlayHead playHead;
    juce::AudioBuffer<float> buffer { 2, 512 };
    long long sample = 0;
    bool playing = false;
    double bpm = 120.0, startPpq = 0.0;
};

} // namespace vellmark::test
