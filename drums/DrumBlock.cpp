#include "drums/DrumProcessor.h"

#include "pedal/HostPosition.h"
#include "pedal/InPlaceSort.h"

#include <cmath>

namespace
{
constexpr float auditionVelocity = 0.9f;

// Positions further out than this (millions of years of music) are not ones a
// host means; they would also leave too few bits for a sixteenth.
constexpr double maxQuarterNotes = 1125899906842624.0; // 2^50

struct BlockPosition
{
    double ppq = 0.0;
    double bpm = 120.0;
    bool running = false; // playing with a position in quarter notes
};

// The host's position for this block; a tempo or position that is not a
// finite number (or is out of all reach) counts as not given.
BlockPosition readPosition (juce::AudioPlayHead* playHead)
{
    BlockPosition h;
    const auto host = pedal::readHostPosition (playHead);
    const bool hasPosition = host.ppq && std::abs (*host.ppq) < maxQuarterNotes;

    if (hasPosition)
        h.ppq = *host.ppq;

    h.bpm = host.bpm.value_or (h.bpm);
    h.running = hasPosition && host.playing;
    return h;
}
} // namespace

void DrumProcessor::sortTriggers() noexcept
{
    // By offset, keeping the order of equal offsets.
    pedal::insertionSort (trigs.begin(), trigs.end(),
                          [] (const auto& a, const auto& b) { return a.offset < b.offset; });
}

void DrumProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // Parameter snapshot.
    for (int v = 0; v < drums::numVoices; ++v)
    {
        auto& p = engine.voice[v];
        p.tune = rawParams[5 * v]->load();
        p.decay = rawParams[5 * v + 1]->load();
        p.tone = rawParams[5 * v + 2]->load();
        p.level = rawParams[5 * v + 3]->load();
        p.pan = rawParams[5 * v + 4]->load();
    }

    // After the 40 voice values: swing, accent, drive, volume, sequencer.
    auto* global = rawParams + 5 * drums::numVoices;
    engine.swing = global[0]->load();
    engine.accent = global[1]->load();
    engine.drive = global[2]->load();
    engine.volume = global[3]->load();
    engine.sequencerOn = global[4]->load() > 0.5f;

    if (buffer.getNumChannels() == 0)
    {
        midi.clear();
        return;
    }

    buffer.clear();
    const int numSamples = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1) : nullptr;

    trigs.clear();

    // MIDI note-ons of the mapped notes, on any channel.
    for (const auto m : midi)
    {
        if (m.numBytes < 3 || (m.data[0] & 0xf0) != 0x90 || m.data[2] == 0)
            continue;

        const int voice = drums::voiceForNote (m.data[1]);

        if (voice >= 0)
            trigs.push_back ({ m.samplePosition, voice, juce::jmin (1.0f, (float) m.data[2] / 127.0f) });
    }

    midi.clear();

    // Pattern steps against the host's position.
    const auto host = readPosition (getPlayHead());
    const bool running = engine.sequencerOn && host.running;
    const double qps = host.bpm / 60.0 / sampleRate;

    if (running && numSamples > 0)
        drums::Sequencer::placeSteps (pattern, host.ppq, qps, numSamples, engine.swing, engine.accent, trigs, currentStep);
    else
        currentStep = -1;

    // Audition requests from the panel.
    const auto mask = auditionMask.exchange (0);

    for (int v = 0; v < drums::numVoices; ++v)
        if ((mask & (1u << v)) != 0)
            trigs.push_back ({ 0, v, auditionVelocity });

    sortTriggers();

    // Render between triggers so every hit starts on its own sample.
    int pos = 0;

    for (const auto& t : trigs)
    {
        const int offset = juce::jlimit (0, numSamples, t.offset);

        if (offset > pos)
        {
            engine.render (left + pos, right != nullptr ? right + pos : nullptr, offset - pos);
            pos = offset;
        }

        engine.startHit (t.voice, t.velocity);
    }

    if (pos < numSamples)
        engine.render (left + pos, right != nullptr ? right + pos : nullptr, numSamples - pos);

    playingStep.store (running && numSamples > 0 ? currentStep : -1);

    for (int v = 0; v < drums::numVoices; ++v)
        voiceActivity[v].store (engine.activity[v]);
}
