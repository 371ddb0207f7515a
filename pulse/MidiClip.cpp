/*
 * Renders a pattern into a two-track Standard MIDI File. One track holds the time signature and
 * end marker; the other holds the notes from noteSequence, which steps through the clip's length
 * in quarter notes, timing each step with stepTime and taking the chord of its bar.
 */
#include "pulse/MidiClip.h"

#include "pulse/Harmony.h"

#include <algorithm>
#include <array>

namespace pulse
{
namespace
{
// Key names that can stand in a file name.
const juce::StringArray kFileKeys { "C", "Cs", "D", "Ds", "E", "F", "Fs", "G", "Gs", "A", "As", "B" };

constexpr double beatsPerBar = 4.0;

juce::MidiMessageSequence noteSequence (const Pattern& pattern, const PlaySettings& settings, double total)
{
    juce::MidiMessageSequence notes;

    const double step = settings.stepPpq;
    const int length = std::clamp (pattern.length, 1, Pattern::maxSteps);
    const auto& intervals = scaleAt (settings.scale).intervals;
    const auto& chords = progressionAt (settings.progression).degrees;

    // The latest note-off of each note number, moved up when the note starts again.
    std::array<juce::MidiMessageSequence::MidiEventHolder*, 128> lastOff {};

    // Also rejects NaN; with a zero step the loop below would never end.
    if (! (step > 0.0))
        return notes;

    // k counts steps over the whole clip and wraps into the pattern: 16 quarters at 0.25 per step
    // give 64 steps, four passes of 16.
    for (std::int64_t k = 0; (double) k * step < total; ++k)
    {
        const auto& s = pattern.steps[(size_t) (k % length)];

        if (! s.on)
            continue;

        const double t = stepTime (k, step, settings.swing);

        if (! (t < total))
            continue;

        // t × 0.25 is the bar, and & 3 cycles the four chords: t = 9.5 is bar 2, the third chord.
        const int chord = chords[(int) (t * 0.25) & 3];
        const int note = noteFor (s.degree, chord, intervals, settings.rootNote);
        const double end = t + std::min (total - t, lengthInSteps (s, settings.gate) * step);

        // A note that sounds again ends where it starts again.
        if (auto* off = lastOff[(size_t) note]; off != nullptr && off->message.getTimeStamp() > t * clipTicksPerQuarter)
            off->message.setTimeStamp (t * clipTicksPerQuarter);

        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocityOf (s, settings.velocity))
                            .withTimeStamp (t * clipTicksPerQuarter));
        // Keeping the holder lets a later start of the same note pull this note-off back: a note
        // from 0 to 0.75 with the same note again at 0.5 quarters now ends at 0.5.
        lastOff[(size_t) note] = notes.addEvent (juce::MidiMessage::noteOff (1, note)
                                                     .withTimeStamp (end * clipTicksPerQuarter));
    }

    // Sorting orders the moved note-offs before updateMatchedPairs links each note-on to its
    // note-off.
    notes.sort();
    notes.updateMatchedPairs();
    return notes;
}
} // namespace

bool writeClip (juce::OutputStream& out, const Pattern& pattern, const PlaySettings& settings, int bars)
{
    const double total = std::clamp (bars, clipMinBars, clipMaxBars) * beatsPerBar;
    const double endTick = total * clipTicksPerQuarter;

    juce::MidiMessageSequence meta;
    meta.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4).withTimeStamp (0.0));
    // Both tracks end on the last bar line, 15360 ticks for 4 bars, so the clip spans whole bars
    // even when the last note stops sooner.
    meta.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (endTick));

    auto notes = noteSequence (pattern, settings, total);
    notes.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (endTick));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (clipTicksPerQuarter);
    file.addTrack (meta);
    file.addTrack (notes);

    return file.writeTo (out, 1);
}

juce::String clipFileName (const PlaySettings& settings, int seed)
{
    // Negative notes also land in 0 … 11: 45 gives "A", 46 gives "As".
    const int key = ((settings.rootNote % 12) + 12) % 12;

    return "Pulse " + kFileKeys[key] + " " + juce::String (scaleAt (settings.scale).name).removeCharacters (" ")
         + " seed" + juce::String (seed) + ".mid";
}

} // namespace pulse
