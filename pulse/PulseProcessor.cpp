/*
 * Exposes the melody sequencer's parameters through an AudioProcessorValueTreeState and keeps raw
 * atomic pointers to them, so either thread can read current values without locking. Each block
 * first turns the MIDI input into a list of held notes. It regenerates the pattern when the
 * generator inputs change and builds play settings, where a held note may replace the root. It
 * then reads the host position and hands all of this to the Scheduler, whose note events replace
 * the MIDI buffer. The audio output stays silent. Display state goes out through atomics and a
 * try-locked copy of the live pattern, and exportMidi renders a freshly generated pattern to a
 * clip file.
 */
#include "pulse/PulseProcessor.h"

#include "pedal/HostPosition.h"
#include "pedal/ParamHelpers.h"
#include "pedal/StateBlob.h"
#include "pulse/ClipFile.h"
#include "pulse/Harmony.h"
#include "pulse/MidiClip.h"
#include "pulse/PulseEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Identifier pulseType { "PULSE" };

const juce::StringArray kKeys { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const juce::StringArray kRates { "1/8", "1/16", "1/16T", "1/32" };
// Index-aligned with kRates and given in quarter notes; a sixteenth triplet is a third of an
// eighth, 0.5 / 3 = 1/6.
constexpr double kRatePpq[] = { 0.5, 0.25, 1.0 / 6.0, 0.125 };

// The values are the indices of the "follow" choice parameter's options.
enum Follow
{
    followOff = 0,
    followTranspose = 1,
    followHoldToPlay = 2
};

// Choice and int parameters hold their index or value as a float; the cast truncates toward zero,
// so 2.0f gives 2.
int truncated (const std::atomic<float>* value)
{
    return (int) value->load (std::memory_order_relaxed);
}

float plain (const std::atomic<float>* value)
{
    return value->load (std::memory_order_relaxed);
}

// Erases every copy of the note; the caller then appends it, so each note appears once with the
// most recent last.
void removeNote (std::vector<int>& notes, int note)
{
    notes.erase (std::remove (notes.begin(), notes.end(), note), notes.end());
}
} // namespace

// Scale and progression choices are built in the order of scales() and progressions(), so a choice
// index is the same index that scaleAt and progressionAt take.
juce::AudioProcessorValueTreeState::ParameterLayout PulseProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    pedal::FloatParameterAdder addFloatParameter { layout };

    auto addPercentParameter = [&] (const char* id, const char* name, float min, float max, float defaultValue)
    {
        addFloatParameter (id, name, { min, max }, defaultValue, pedal::pct);
    };

    auto addChoice = [&] (const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex));
    };

    auto addInt = [&] (const char* id, const char* name, int min, int max, int defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, min, max, defaultValue));
    };

    juce::StringArray scaleNames, progressionNames;

    for (auto& s : pulse::scales())
        scaleNames.add (s.name);

    for (auto& p : pulse::progressions())
        progressionNames.add (p.name);

    // Default index 9 selects "A" in kKeys.
    addChoice ("key", "Key", kKeys, 9);
    addChoice ("scale", "Scale", scaleNames, 0);
    addInt ("octave", "Octave", 0, 6, 2);
    addInt ("range", "Range", 1, 3, 2);
    addChoice ("progression", "Progression", progressionNames, 1);
    addInt ("steps", "Steps", 4, 32, 16);
    addChoice ("rate", "Rate", kRates, 1);
    addPercentParameter ("gate", "Gate", 0.05f, 1.0f, 0.5f);
    addPercentParameter ("swing", "Swing", 0.0f, 1.0f, 0.0f);
    addInt ("velocity", "Velocity", 1, 127, 100);
    addPercentParameter ("density", "Density", 0.0f, 1.0f, 0.65f);
    addPercentParameter ("contour", "Contour", 0.0f, 1.0f, 0.35f);
    addPercentParameter ("repetition", "Repetition", 0.0f, 1.0f, 0.6f);
    addPercentParameter ("octaveJump", "Octave Jumps", 0.0f, 1.0f, 0.15f);
    addPercentParameter ("ties", "Ties", 0.0f, 1.0f, 0.25f);
    addPercentParameter ("slide", "Slide", 0.0f, 1.0f, 0.1f);
    addPercentParameter ("accent", "Accent", 0.0f, 1.0f, 0.5f);
    addPercentParameter ("mutate", "Mutate", 0.0f, 1.0f, 0.0f);
    addInt ("seed", "Seed", 1, 9999, 1);
    addChoice ("follow", "MIDI Input", { "Off", "Transpose", "Hold to Play" }, 0);

    return layout;
}

// The braced list initialises RawParameters member by member, so it must follow the struct's field
// order exactly.
PulseProcessor::RawParameters PulseProcessor::findRawParameters (juce::AudioProcessorValueTreeState& state)
{
    auto get = [&state] (const char* id) { return state.getRawParameterValue (id); };

    return { get ("key"), get ("scale"), get ("octave"), get ("range"), get ("progression"),
             get ("steps"), get ("rate"), get ("gate"), get ("swing"), get ("velocity"),
             get ("density"), get ("contour"), get ("repetition"), get ("octaveJump"), get ("ties"),
             get ("slide"), get ("accent"), get ("mutate"), get ("seed"), get ("follow") };
}

// The initial pattern is generated here, so base, live and the display copy exist before any
// block. Setting lastGen means the first block regenerates only if the parameters changed in
// between.
PulseProcessor::PulseProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, pulseType, createLayout()),
      raw (findRawParameters (apvts))
{
    // Each note number is held at most once, so 128 entries cover every case and pushing never
    // allocates during a block.
    heldNotes.reserve (128);
    scheduler.reserve (events);

    lastGen = genParams();
    scheduler.base = pulse::generate (lastGen);
    scheduler.live = scheduler.base;
    uiPattern = scheduler.base;
}

PulseProcessor::~PulseProcessor() = default;

const juce::String PulseProcessor::getName() const { return "Vellmark Pulse"; }

// The block size is ignored because the scheduler caps the work and events of a block itself.
void PulseProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    heldNotes.reserve (128);
    scheduler.reserve (events);
}

void PulseProcessor::releaseResources()
{
    // The notes still sounding can only be ended by the next block.
    endNotesOnNextBlock.store (true);
}

// Only the generator inputs go here. processBlock compares the result with lastGen, so key,
// octave, rate, gate, swing, velocity and mutate change playback without regenerating the pattern.
pulse::GenParams PulseProcessor::genParams() const
{
    pulse::GenParams g;
    g.seed = truncated (raw.seed);
    g.steps = truncated (raw.steps);
    g.scale = truncated (raw.scale);
    g.range = truncated (raw.range);
    g.density = plain (raw.density);
    g.contour = plain (raw.contour);
    g.repetition = plain (raw.repetition);
    g.octaveJump = plain (raw.octaveJump);
    g.ties = plain (raw.ties);
    g.slide = plain (raw.slide);
    g.accent = plain (raw.accent);
    return g;
}

pulse::PlaySettings PulseProcessor::playSettings() const
{
    pulse::PlaySettings s;
    // With octave 2 and key 9 this gives 12 * 2 + 9 + 12 = 45, the PlaySettings default root.
    s.rootNote = std::clamp (12 * truncated (raw.octave) + truncated (raw.key) + 12, 0, 115);
    s.scale = truncated (raw.scale);
    s.progression = truncated (raw.progression);
    s.range = truncated (raw.range);
    // The clamp keeps the index inside kRatePpq's four entries whatever value the parameter holds.
    s.stepPpq = kRatePpq[std::clamp (truncated (raw.rate), 0, 3)];
    s.gate = plain (raw.gate);
    s.swing = plain (raw.swing);
    s.velocity = truncated (raw.velocity);
    s.mutate = plain (raw.mutate);
    return s;
}

void PulseProcessor::setSeed (int seed)
{
    seed = std::clamp (seed, 1, 9999);

    // The seed is mapped into the parameter's normalised 0 … 1 range, and the host is notified of
    // the change.
    if (auto* parameter = apvts.getParameter ("seed"))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) seed));
}

juce::File PulseProcessor::exportMidi (int bars) const
{
    // The melody as generated: no mutation, no held note, no host transport.
    const auto g = genParams();
    // Only current parameter values are read, not the scheduler, so this needs no coordination
    // with the audio thread.
    const auto settings = playSettings();

    juce::MemoryOutputStream clip;

    // The whole clip is first written to memory; when writing fails, no file is saved and an empty
    // File is returned.
    if (! pulse::writeClip (clip, pulse::generate (g), settings, bars))
        return {};

    return pulse::saveClip (clipBaseFolder, pulse::clipFileName (settings, g.seed), clip.getData(), clip.getDataSize());
}

void PulseProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();

    // Held notes from the input, which is consumed and never passed through.
    // All notes off empties the held notes; sounding notes end on time.
    for (const auto event : midi)
    {
        // Events shorter than three bytes carry no note or controller data to act on.
        if (event.numBytes < 3)
            continue;

        // The channel nibble is masked off, so notes on every channel count as held.
        const int status = event.data[0] & 0xf0;
        const int data1 = event.data[1] & 0x7f;
        const int data2 = event.data[2] & 0x7f;

        // A note-on with velocity 0 fails this test and falls into the next branch, where it acts
        // as a note-off.
        if (status == 0x90 && data2 > 0)
        {
            removeNote (heldNotes, data1);
            heldNotes.push_back (data1);
        }
        else if (status == 0x80 || status == 0x90)
        {
            removeNote (heldNotes, data1);
        }
        else if (status == 0xb0 && data1 == 123)
        {
            heldNotes.clear();
        }
    }

    midi.clear();

    const auto g = genParams();

    // Regenerating also resets live to base, which discards every mutation made since the last
    // cycle start.
    if (g != lastGen)
    {
        lastGen = g;
        scheduler.base = pulse::generate (g);
        scheduler.live = scheduler.base;
    }

    auto settings = playSettings();
    const int follow = truncated (raw.follow);

    // For example, holding 48 and then 52 makes 52 the root; releasing 52 makes 48 the root again,
    // and releasing both restores the parameter root.
    if (follow > followOff && ! heldNotes.empty())
        settings.rootNote = heldNotes.back();

    const auto host = pedal::readHostPosition (getPlayHead());
    // Without a host position, blocks count from 0 at 120 BPM, but playing stays false, so no
    // notes start.
    const double ppq = host.ppq.value_or (0.0);
    const double tempo = host.bpm.value_or (120.0);
    double barPpq = 4.0;
    bool playing = host.ppq.has_value() && host.playing;

    // The bar length in quarter notes is 4 * numerator / denominator: 3/4 and 6/8 both give 3.0,
    // and 7/8 gives 3.5. Each jmax keeps a zero out of the division.
    if (host.signature)
        barPpq = 4.0 * juce::jmax (1, host.signature->numerator) / juce::jmax (1, host.signature->denominator);

    // While no key is held, the scheduler sees a stopped transport, so every sounding note ends
    // and nothing new starts.
    if (follow == followHoldToPlay && heldNotes.empty())
        playing = false;

    settings.barPpq = barPpq;

    // A tempo of 0 or less (or a sample rate that makes no sense) gives blocks
    // without musical length.
    double ppqPerSample = tempo / 60.0 / sampleRate;

    if (! (ppqPerSample > 0.0 && std::isfinite (ppqPerSample)))
        ppqPerSample = 0.0;

    events.clear();

    // The exchange reads and clears the flag in one step, so the stop happens exactly once. It
    // runs before process, so its note-offs land at offset 0 of this block.
    if (endNotesOnNextBlock.exchange (false))
        scheduler.stop (events);

    scheduler.process (playing, ppq, ppqPerSample, buffer.getNumSamples(), settings, events);

    for (const auto& e : events)
    {
        // Note-ons go out with status 0x90 and note-offs with 0x80 and velocity 0, both on the
        // first channel.
        const juce::uint8 bytes[] = { (juce::uint8) (e.noteOn ? 0x90 : 0x80),
                                      (juce::uint8) (e.note & 0x7f),
                                      (juce::uint8) (e.noteOn ? juce::jmin (e.velocity, 127) : 0) };
        midi.addEvent (bytes, 3, e.sampleOffset);
    }

    uiPlaying.exchange (playing);
    // uiStep is set to -1 whenever the transport is not playing.
    uiStep.exchange (playing ? scheduler.currentStep : -1);
    uiChord.exchange (scheduler.chordIndex);

    // tryEnter keeps the audio thread from ever waiting for the editor. When the editor holds the
    // lock, this block skips the copy and the next block tries again.
    if (uiLock.tryEnter())
    {
        uiPattern = scheduler.live;
        uiLock.exit();
    }
}

double PulseProcessor::getTailLengthSeconds() const { return 0.0; }
bool PulseProcessor::acceptsMidi() const { return true; }
bool PulseProcessor::producesMidi() const { return true; }
// The processor keeps an audio output bus that carries only silence alongside its MIDI.
bool PulseProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* PulseProcessor::createEditor()
{
    return new PulseEditor (*this);
}

bool PulseProcessor::hasEditor() const { return true; }

// There is a single fixed program, and the calls that would select or rename programs do nothing.
int PulseProcessor::getNumPrograms() { return 1; }
int PulseProcessor::getCurrentProgram() { return 0; }
void PulseProcessor::setCurrentProgram (int) {}
const juce::String PulseProcessor::getProgramName (int) { return "Default"; }
void PulseProcessor::changeProgramName (int, const juce::String&) {}

void PulseProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    pedal::writeStateBlob (apvts, destData, {});
}

void PulseProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // State is replaced only when the blob reads back as a valid tree; otherwise every parameter
    // keeps its value.
    if (auto tree = pedal::readStateBlob (data, sizeInBytes, apvts, {}); tree.isValid())
        apvts.replaceState (tree);
}

bool PulseProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // Any other main output layout, including none, is refused.
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}
