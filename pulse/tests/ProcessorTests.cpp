/*
 * Drives PulseProcessor through gtest cases that check its parameter list, derived settings, saved
 * state and the MIDI it emits in a simulated host. The Rig helper owns a processor wired to a
 * FakePlayHead and advances a sample clock block by block. It keeps the host's quarter-note
 * position in step with that clock and logs every output event twice: as absolute-sample Out
 * records and into a NoteLedger that flags stuck or orphaned notes. Tests set parameters through
 * the value tree as a host would. They then compare emitted events, the ui display fields and
 * scheduler state against expected values.
 */
#include "pulse/Harmony.h"
#include "pulse/PulseProcessor.h"
#include "pulse/tests/NoteLedger.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/StateBlobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using vellmark::test::FakePlayHead;
using vellmark::test::ScopedAllocationCounter;

// One emitted MIDI event. sample counts from the rig's first block, not from the block start, and
// status has its channel bits masked off, so 0x90 or 0x80 only.
struct Out
{
    long long sample;
    int status;
    int note;
    int velocity;

    bool operator== (const Out& o) const
    {
        return sample == o.sample && status == o.status && note == o.note && velocity == o.velocity;
    }
};

// Lets gtest print mismatching events readably: the status in hex, then note, velocity and
// absolute sample.
std::ostream& operator<< (std::ostream& os, const Out& e)
{
    return os << std::hex << e.status << std::dec << " " << e.note << " v" << e.velocity << " @" << e.sample;
}

// Shorthands for expected events on the masked status values. A note-off always carries velocity
// 0, matching how runAsIs records it.
Out on (long long sample, int note, int velocity) { return { sample, 0x90, note, velocity }; }
Out off (long long sample, int note) { return { sample, 0x80, note, 0 }; }

// Sets a parameter in plain units by converting it to the normalised 0..1 value a host would send.
// An unknown id fails the current test instead of dereferencing null.
void setParameter (PulseProcessor& p, const char* id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Reads the atomic raw value in plain units, the value the processor itself reads.
float rawValue (PulseProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// A processor in a playing host at 48 kHz, run block by block.
struct Rig
{
    PulseProcessor processor;
    FakePlayHead head;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double bpm = 120.0;
    long long clock = 0;                // sample of the next block
    double anchorPpq = 0.0;             // the host's position at sample `anchorClock`
    long long anchorClock = 0;
    // Every event from every block passes through this ledger, so a test can check pairing across
    // the whole run.
    pulse::test::NoteLedger ledger;
    // Every event from every block, in order, for comparing two rigs' whole histories.
    std::vector<Out> events;

    // maxBlock must cover the largest block a test runs, since runAsIs resizes the buffer without
    // reallocating.
    explicit Rig (int maxBlock = 512)
    {
        processor.prepareToPlay (48000.0, maxBlock);
        processor.setPlayHead (&head);
        buffer.setSize (2, maxBlock);
        // Reserves MIDI buffer room up front so that collecting the processor's output rarely
        // grows it.
        midi.ensureSize (16384);
        head.position = FakePlayHead::playing (bpm, 0.0);
    }

    // Where the host stands at the next block; it moves on with the clock.
    double ppq() const { return anchorPpq + (double) (clock - anchorClock) * bpm / 60.0 / 48000.0; }

    // The host relocates.
    void seek (double newPpq)
    {
        anchorPpq = newPpq;
        anchorClock = clock;
    }

    // One block at the current position; the position then moves on.
    std::vector<Out> run (int n, std::vector<juce::MidiMessage> input = {}, bool playing = true)
    {
        // The position is rebuilt from ppq() each time, so a seek() made before the call takes
        // effect in this block. At 120 bpm one quarter note is 24000 samples, so 12000 samples
        // advance ppq by 0.5.
        auto position = FakePlayHead::playing (bpm, ppq());
        position.setIsPlaying (playing);
        head.position = position;
        const auto got = runAsIs (n, input);

        // runAsIs has already added n to the clock. Re-anchoring n samples' worth earlier leaves
        // ppq() where it was. For example, a stopped 512-sample block at ppq 2.0 leaves the next
        // block at 2.0 too.
        if (! playing)
            seek (ppq() - n * bpm / 60.0 / 48000.0); // a stopped host stays put

        return got;
    }

    // One block with whatever `head.position` holds.
    std::vector<Out> runAsIs (int n, const std::vector<juce::MidiMessage>& input = {})
    {
        // Input events all land at sample 0 of the block, and the processor rewrites the same
        // buffer with its output.
        midi.clear();

        for (auto& m : input)
            midi.addEvent (m, 0);

        // Shrinks or grows the audio buffer to n without clearing it or reallocating, so a test's
        // prefilled 0.5 samples reach the processor.
        buffer.setSize (2, n, false, false, true);
        processor.processBlock (buffer, midi);

        std::vector<Out> got;

        for (const auto m : midi)
        {
            const auto message = m.getMessage();
            EXPECT_EQ (message.getChannel(), 1);
            EXPECT_GE (m.samplePosition, 0);
            // max(1, n) lets a zero-sample block still emit events at position 0, which the "a
            // block of no samples" case relies on.
            EXPECT_LT (m.samplePosition, std::max (1, n));
            // The channel is already checked to be 1, so masking keeps only the message type.
            const Out e { clock + m.samplePosition, m.data[0] & 0xf0, m.data[1], m.data[2] };
            got.push_back (e);
            events.push_back (e);

            // Every status other than note-on is logged as a note-off, including any non-note
            // message the processor might emit.
            if (e.status == 0x90)
                ledger.noteOn (e.note, e.sample);
            else
                ledger.noteOff (e.note, e.sample);
        }

        clock += n;
        return got;
    }

    // Splits a span into blockSize blocks with a shorter last one. 24300 samples at 512 makes 47
    // full blocks and one of 236.
    void runFor (long long samples, int blockSize = 512)
    {
        for (long long done = 0; done < samples; done += blockSize)
            run ((int) std::min<long long> (blockSize, samples - done));
    }
};

// The processor's parameter list must match this table entry by entry, in order: id, display name,
// version hint, range, default and parameter class.
TEST (PulseProcessor, ParametersInTheirOrder)
{
    enum Kind { choice, integer, real };

    struct Row
    {
        const char* id;
        const char* name;
        Kind kind;
        float min, max, defaultValue;
        juce::StringArray choices;
    };

    const juce::StringArray keys { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const juce::StringArray scaleNames { "Minor", "Harmonic Minor", "Phrygian", "Dorian", "Minor Pentatonic",
                                         "Phrygian Dominant", "Major" };
    const juce::StringArray progressionNames { "None", "i VI III VII", "i VII VI VII", "i iv VI v",
                                               "i VI iv v", "i i VI VII", "i III VII VI" };

    const std::vector<Row> rows {
        { "key", "Key", choice, 0, 11, 9, keys },
        { "scale", "Scale", choice, 0, 6, 0, scaleNames },
        { "octave", "Octave", integer, 0, 6, 2, {} },
        { "range", "Range", integer, 1, 3, 2, {} },
        { "progression", "Progression", choice, 0, 6, 1, progressionNames },
        { "steps", "Steps", integer, 4, 32, 16, {} },
        { "rate", "Rate", choice, 0, 3, 1, { "1/8", "1/16", "1/16T", "1/32" } },
        { "gate", "Gate", real, 0.05f, 1, 0.5f, {} },
        { "swing", "Swing", real, 0, 1, 0, {} },
        { "velocity", "Velocity", integer, 1, 127, 100, {} },
        { "density", "Density", real, 0, 1, 0.65f, {} },
        { "contour", "Contour", real, 0, 1, 0.35f, {} },
        { "repetition", "Repetition", real, 0, 1, 0.6f, {} },
        { "octaveJump", "Octave Jumps", real, 0, 1, 0.15f, {} },
        { "ties", "Ties", real, 0, 1, 0.25f, {} },
        { "slide", "Slide", real, 0, 1, 0.1f, {} },
        { "accent", "Accent", real, 0, 1, 0.5f, {} },
        { "mutate", "Mutate", real, 0, 1, 0, {} },
        { "seed", "Seed", integer, 1, 9999, 1, {} },
        { "follow", "MIDI Input", choice, 0, 2, 0, { "Off", "Transpose", "Hold to Play" } },
    };

    PulseProcessor p;
    const auto& parameters = p.getParameters();
    // Compares counts first so that indexing parameters by row never runs past the end.
    ASSERT_EQ ((size_t) parameters.size(), rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getNormalisableRange().start, row.min);
        EXPECT_EQ (ranged->getNormalisableRange().end, row.max);
        // Checks the default twice: as the parameter declares it, and as the raw value a fresh
        // processor holds.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (rawValue (p, row.id), row.defaultValue);

        if (row.kind == choice)
        {
            auto* c = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (c, nullptr);
            EXPECT_EQ (c->choices, row.choices);
        }
        else if (row.kind == integer)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (ranged), nullptr);
        }
        else
        {
            ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
            EXPECT_EQ (ranged->getNormalisableRange().interval, 0.0f);
            EXPECT_EQ (ranged->getNormalisableRange().skew, 1.0f);
            // Each float parameter shows 0.35 as a percentage, "35 %".
            EXPECT_EQ (ranged->getText (ranged->convertTo0to1 (0.35f), 2), "35 %");
        }
    }
}

// Parameters must reach playSettings() and genParams() in converted form. Defaults must match a
// default-constructed GenParams.
TEST (PulseProcessor, DerivedSettings)
{
    PulseProcessor p;
    const auto defaults = p.playSettings();
    EXPECT_EQ (defaults.rootNote, 45);
    EXPECT_EQ (defaults.stepPpq, 0.25);
    EXPECT_EQ (defaults.progression, 1);
    EXPECT_EQ (defaults.velocity, 100);
    EXPECT_EQ (defaults.barPpq, 4.0);
    EXPECT_EQ (p.genParams(), pulse::GenParams {});

    struct RootCase { int key, octave, root; };

    // The expected roots fit key + 12 × (octave + 1). For example, key 9 (A) at octave 2 gives 9 +
    // 36 = 45, the default root.
    for (auto c : { RootCase { 11, 6, 95 }, RootCase { 0, 0, 12 }, RootCase { 9, 2, 45 }, RootCase { 1, 3, 49 } })
    {
        setParameter (p, "key", (float) c.key);
        setParameter (p, "octave", (float) c.octave);
        EXPECT_EQ (p.playSettings().rootNote, c.root) << c.key << "/" << c.octave;
    }

    // Step length in quarter notes for each rate choice. 1/16T is two thirds of 0.25, or 1/6.
    const double ratePpq[] = { 0.5, 0.25, 1.0 / 6.0, 0.125 };

    for (int rate = 0; rate < 4; ++rate)
    {
        setParameter (p, "rate", (float) rate);
        EXPECT_EQ (p.playSettings().stepPpq, ratePpq[rate]);
    }

    // Each control reaches the generator's or the scheduler's settings.
    struct ControlCase
    {
        const char* id;
        float value;
        // A captureless lambda converts to this function pointer, so each row names the one field
        // that parameter should land in.
        double (*setting) (const PulseProcessor&);
    };

    const ControlCase controls[] = {
        { "steps", 24.0f, [] (const PulseProcessor& q) { return (double) q.genParams().steps; } },
        { "scale", 4.0f, [] (const PulseProcessor& q) { return (double) q.genParams().scale; } },
        { "range", 3.0f, [] (const PulseProcessor& q) { return (double) q.genParams().range; } },
        { "density", 0.25f, [] (const PulseProcessor& q) { return (double) q.genParams().density; } },
        { "contour", 0.75f, [] (const PulseProcessor& q) { return (double) q.genParams().contour; } },
        { "repetition", 0.25f, [] (const PulseProcessor& q) { return (double) q.genParams().repetition; } },
        { "octaveJump", 0.5f, [] (const PulseProcessor& q) { return (double) q.genParams().octaveJump; } },
        { "ties", 0.75f, [] (const PulseProcessor& q) { return (double) q.genParams().ties; } },
        { "slide", 0.5f, [] (const PulseProcessor& q) { return (double) q.genParams().slide; } },
        { "accent", 0.25f, [] (const PulseProcessor& q) { return (double) q.genParams().accent; } },
        { "scale", 3.0f, [] (const PulseProcessor& q) { return (double) q.playSettings().scale; } },
        { "progression", 2.0f, [] (const PulseProcessor& q) { return (double) q.playSettings().progression; } },
        { "range", 1.0f, [] (const PulseProcessor& q) { return (double) q.playSettings().range; } },
        { "gate", 0.75f, [] (const PulseProcessor& q) { return (double) q.playSettings().gate; } },
        { "swing", 0.5f, [] (const PulseProcessor& q) { return (double) q.playSettings().swing; } },
        { "velocity", 64.0f, [] (const PulseProcessor& q) { return (double) q.playSettings().velocity; } },
        { "mutate", 0.25f, [] (const PulseProcessor& q) { return (double) q.playSettings().mutate; } },
    };

    for (const auto& c : controls)
    {
        setParameter (p, c.id, c.value);
        EXPECT_NEAR (c.setting (p), c.value, 1.0e-6) << c.id;
    }

    struct SeedCase { int asked, set; };

    // setSeed clamps to the seed parameter's 1..9999 range: 0 and -5 become 1, and 10000 becomes
    // 9999.
    for (auto c : { SeedCase { 0, 1 }, SeedCase { -5, 1 }, SeedCase { 10000, 9999 }, SeedCase { 537, 537 } })
    {
        p.setSeed (c.asked);
        EXPECT_EQ (p.genParams().seed, c.set) << c.asked;
    }
}

// Fixed answers to host queries, and the display state of a processor that has never run: no step,
// not playing, and the pattern of default GenParams.
TEST (PulseProcessor, FixedAnswers)
{
    PulseProcessor p;
    EXPECT_EQ (p.getName(), "Vellmark Pulse");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (5), "Default");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.uiStep.load(), -1);
    EXPECT_FALSE (p.uiPlaying.load());
    EXPECT_EQ (p.uiPattern, pulse::generate ({}));

    auto layoutWith = [] (juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (out);
        return layout;
    };

    // Mono and stereo output layouts are accepted; a disabled output or 5.1 is refused.
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::disabled())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1())));
}

// Every parameter is moved off its default, saved and loaded into a fresh processor, which must
// then hold the same values.
TEST (PulseProcessor, StateRoundTrip)
{
    const std::pair<const char*, float> changed[] = {
        { "key", 3 }, { "scale", 5 }, { "octave", 4 }, { "range", 3 }, { "progression", 6 },
        { "steps", 23 }, { "rate", 2 }, { "gate", 0.8f }, { "swing", 0.4f }, { "velocity", 77 },
        { "density", 0.9f }, { "contour", 0.1f }, { "repetition", 0.2f }, { "octaveJump", 0.7f },
        { "ties", 0.45f }, { "slide", 0.55f }, { "accent", 0.95f }, { "mutate", 0.3f },
        { "seed", 4321 }, { "follow", 2 },
    };

    PulseProcessor source;
    for (auto& [id, value] : changed)
        setParameter (source, id, value);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    // The saved XML is a PULSE element with one child per parameter and no attributes at all.
    EXPECT_EQ (xml->getTagName(), "PULSE");
    EXPECT_EQ (xml->getNumAttributes(), 0) << "no program index";
    EXPECT_EQ (xml->getNumChildElements(), 20);

    PulseProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    for (auto& [id, value] : changed)
        EXPECT_FLOAT_EQ (rawValue (restored, id), value) << id;

    EXPECT_EQ (restored.genParams(), source.genParams());
}

// Each broken or foreign blob must leave the current parameters alone, here seed 12. Only a
// complete blob with the lower-case tag is applied.
TEST (PulseProcessor, ForeignOrBrokenStateIsIgnored)
{
    using vellmark::test::blobOf;

    const juce::MemoryBlock pedal = blobOf (R"(<PEDAL program="0"><PARAM id="seed" value="77.0"/></PEDAL>)");
    const juce::MemoryBlock lowerCase = blobOf (R"(<pulse><PARAM id="seed" value="77.0"/></pulse>)");
    const char shortBlob[] = { 'V', 'C', '2', '!', 4, 0, 0, 0 };
    const char garbage[] = "not a state at all, not even close";

    PulseProcessor p;
    setParameter (p, "seed", 12);

    p.setStateInformation (pedal.getData(), (int) pedal.getSize());
    p.setStateInformation (shortBlob, (int) sizeof (shortBlob));
    p.setStateInformation (garbage, (int) sizeof (garbage));
    // Only the first 30 bytes are passed, so the XML is cut short and must be refused.
    p.setStateInformation (lowerCase.getData(), 30); // cut inside the text
    EXPECT_EQ (p.genParams().seed, 12);

    p.setStateInformation (lowerCase.getData(), (int) lowerCase.getSize());
    EXPECT_EQ (p.genParams().seed, 77);
}

// A single 12000-sample block holds a quarter note at 120 bpm. Steps are 0.25 quarter notes, or
// 6000 samples, so steps 0 and 1 start at 0 and 6000. The default gate of 0.5 ends each note after
// 3000 samples.
TEST (PulseProcessor, DefaultMelodyInAPlayingHost)
{
    Rig rig (12000);
    const auto got = rig.run (12000);

    const std::vector<Out> expected { on (0, 64, 86), off (3000, 64), on (6000, 55, 58), off (9000, 55) };
    EXPECT_EQ (got, expected);
    EXPECT_EQ (rig.processor.uiStep.load(), 1);
    EXPECT_TRUE (rig.processor.uiPlaying.load());
    EXPECT_EQ (rig.processor.uiChord.load(), 0);
    EXPECT_TRUE (rig.processor.getScheduler().pending.empty());
    EXPECT_EQ (rig.processor.uiPattern, pulse::generate ({}));
}

// The display's chord row lights the chord of the bar that is playing, the
// fifth bar starting the progression over.
TEST (PulseProcessor, TheChordShownIsTheBarsChord)
{
    Rig rig;

    for (int bar : { 1, 2, 3, 4, 5 })
    {
        SCOPED_TRACE ("bar " + std::to_string (bar));
        // Seeks one quarter note into each 4-quarter bar. Bar 3 lands at 9.0 and expects chord 2,
        // and bar 5 at 17.0 wraps to chord 0.
        rig.seek (4.0 * (bar - 1) + 1.0);
        rig.run (512);
        EXPECT_EQ (rig.processor.uiChord.load(), (bar - 1) % 4);
    }
}

TEST (PulseProcessor, SilentWithoutAPlayingPosition)
{
    struct Case
    {
        const char* name;
        std::function<void (FakePlayHead&, PulseProcessor&)> setUp;
    };

    // Each case removes one thing the processor needs to play: a play head, a position, a
    // quarter-note position, the playing flag, or a finite position.
    const Case cases[] = {
        { "no play head (the stand-alone holder)", [] (FakePlayHead&, PulseProcessor& p) { p.setPlayHead (nullptr); } },
        { "no position", [] (FakePlayHead& h, PulseProcessor&) { h.position = {}; } },
        { "playing without a quarter-note position", [] (FakePlayHead& h, PulseProcessor&)
          {
              juce::AudioPlayHead::PositionInfo info;
              info.setBpm (120.0);
              info.setIsPlaying (true);
              h.position = info;
          } },
        { "stopped", [] (FakePlayHead& h, PulseProcessor&)
          {
              auto info = FakePlayHead::playing (120.0, 0.0);
              info.setIsPlaying (false);
              h.position = info;
          } },
        { "position not a number", [] (FakePlayHead& h, PulseProcessor&)
          { h.position = FakePlayHead::playing (120.0, std::nan ("")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        c.setUp (rig.head, rig.processor);

        for (int i = 0; i < 4; ++i)
        {
            // The buffer is filled before each block so that a zero magnitude afterwards shows the
            // processor cleared it.
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (rig.buffer.getWritePointer (ch), 0.5f, rig.buffer.getNumSamples());

            EXPECT_TRUE (rig.runAsIs (512, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }).empty());
            EXPECT_EQ (rig.buffer.getMagnitude (0, 512), 0.0f);
        }

        EXPECT_FALSE (rig.processor.uiPlaying.load());
        EXPECT_EQ (rig.processor.uiStep.load(), -1);
    }
}

TEST (PulseProcessor, AudioIsSilenceAndInputIsConsumed)
{
    Rig rig;
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (rig.buffer.getWritePointer (ch), 0.5f, 512);

    const auto got = rig.run (512, { juce::MidiMessage::noteOn (3, 70, (juce::uint8) 90),
                                     juce::MidiMessage::controllerEvent (2, 7, 100),
                                     juce::MidiMessage::pitchWheel (1, 3000) });
    // The note-on on channel 3, the controller and the pitch wheel are all consumed. Only step 0
    // of the default melody comes out, with the audio cleared.
    EXPECT_EQ (got, (std::vector<Out> { on (0, 64, 86) })) << "only the melody goes out";
    EXPECT_EQ (rig.buffer.getMagnitude (0, 512), 0.0f);
}

// Held-note input for the follow modes, defaulting to channel 1.
juce::MidiMessage press (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
juce::MidiMessage release (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }

TEST (PulseProcessor, TransposeFollowsTheLastHeldNote)
{
    Rig rig;
    setParameter (rig.processor, "follow", 1);
    setParameter (rig.processor, "progression", 0); // every bar on the tonic
    const auto& minor = pulse::scales()[0].intervals;

    // Step 0 is degree 11: an octave and a fifth above the root.
    EXPECT_EQ (rig.run (512, { press (60, 5) }), (std::vector<Out> { on (0, pulse::noteFor (11, 0, minor, 60), 86) }));

    // A second note takes over; a note-on of velocity 0 releases it again.
    rig.runFor (24000 * 4 - 512 - 100);
    // The first block ends at 512, and the span above brings the clock to 95900. This block
    // therefore covers sample 96000, the start of bar 2 at 4 quarter notes, where the 16-step
    // pattern is back at step 0. Note 62 is pressed and released in the same block, so 50 is the
    // last held note.
    EXPECT_EQ (rig.run (512, { press (50, 2), press (62, 9), juce::MidiMessage::noteOn (9, 62, (juce::uint8) 0) }),
               (std::vector<Out> { on (24000 * 4, pulse::noteFor (11, 0, minor, 50), 86) }));

    // Releasing every note returns to key and octave.
    rig.runFor (24000 * 4 - 512);

    // From 96412 the span above reaches 191900, so this block covers bar 3 at sample 192000. With
    // nothing held, the default root gives note 64 again.
    EXPECT_EQ (rig.run (512, { release (50, 2), release (60, 5) }), (std::vector<Out> { on (24000 * 8, 64, 86) }));
    EXPECT_TRUE (rig.ledger.faults.empty());
}

TEST (PulseProcessor, HoldToPlayStartsAndStops)
{
    Rig rig;
    setParameter (rig.processor, "follow", 2);

    rig.seek (1.0); // the host plays on while nothing is held
    EXPECT_TRUE (rig.run (512).empty());
    EXPECT_FALSE (rig.processor.uiPlaying.load());

    rig.seek (2.0); // step 8 of seed 1: degree 11, length 2
    // The host stands at 2.0 quarter notes at sample 512, where step 8 begins. The pressed 48 acts
    // as root, so degree 11 sounds at 67 from the block's first sample.
    EXPECT_EQ (rig.run (512, { press (48) }), (std::vector<Out> { on (512, 48 + 19, 86) }));
    EXPECT_TRUE (rig.processor.uiPlaying.load());
    EXPECT_EQ (rig.processor.uiStep.load(), 8);

    // Releasing the only held note ends the sounding note at the block start, 1024, even though
    // its length of 2 steps has not run out.
    const auto got = rig.run (512, { release (48) });
    EXPECT_EQ (got, (std::vector<Out> { off (1024, 48 + 19) }));
    EXPECT_FALSE (rig.processor.uiPlaying.load());
    EXPECT_EQ (rig.processor.uiStep.load(), -1);
    EXPECT_EQ (rig.ledger.soundingCount(), 0);
}

// Each case stops playback in a different way while a note is sounding. The note-off must come
// first and at the stopping block's first sample. Whatever follows must still leave every note
// paired.
TEST (PulseProcessor, EveryWayOfStoppingEndsTheSoundingNotes)
{
    struct Case
    {
        const char* name;
        int follow;
        std::function<std::vector<Out> (Rig&)> stop;
    };

    const Case cases[] = {
        { "host stops", 0, [] (Rig& r) { return r.run (512, {}, false); } },
        { "host loops back", 0, [] (Rig& r) { r.seek (0.0); return r.run (32); } },
        { "host jumps ahead", 0, [] (Rig& r) { r.seek (100.3); return r.run (32); } },
        { "all notes off, holding", 2, [] (Rig& r) { return r.run (32, { juce::MidiMessage::allNotesOff (4) }); } },
        { "last held note released", 2, [] (Rig& r) { return r.run (32, { release (57) }); } },
        { "device stopped and restarted", 0, [] (Rig& r)
          {
              r.processor.releaseResources();
              r.processor.prepareToPlay (48000.0, 512);
              return r.run (32);
          } },
        { "a block of no samples", 0, [] (Rig& r) { return r.run (0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        setParameter (rig.processor, "follow", (float) c.follow);
        // Full ties and gate keep notes long so that exactly one sounds at the stopping moment.
        setParameter (rig.processor, "ties", 1.0f); // long notes, so one sounds at any time
        setParameter (rig.processor, "gate", 1.0f);
        rig.run (512, { press (57) });
        // After the first block the clock is at 512, so this stops 24812 samples in, partway
        // through bar 1.
        rig.runFor (24000 + 300);
        ASSERT_EQ (rig.ledger.soundingCount(), 1);

        const auto blockStart = rig.clock;
        const auto got = c.stop (rig);
        ASSERT_FALSE (got.empty());
        EXPECT_EQ (got.front().status, 0x80);
        EXPECT_EQ (got.front().sample, blockStart) << "ended at once";
        EXPECT_TRUE (rig.ledger.faults.empty()) << rig.ledger.faults.front();

        // Whatever plays next, every note started also ends.
        rig.runFor (24000);
        // A final stopped block ends whatever the last 24000 samples left sounding, before the
        // ledger is checked.
        rig.run (64, {}, false);
        EXPECT_EQ (rig.ledger.soundingCount(), 0);
        EXPECT_TRUE (rig.ledger.faults.empty());
    }
}

TEST (PulseProcessor, AllNotesOffReleasesTheHeldNotesOnly)
{
    // Controller 123 acts as releasing every held note: in hold-to-play that
    // stops, otherwise the sounding notes keep their own note-offs.
    for (int follow : { 0, 1, 2 })
    {
        SCOPED_TRACE (follow);
        // Two identical rigs receive different input. One gets controller 123, the other explicit
        // releases of both held notes. Their output must be identical, both in the block and
        // afterwards.
        Rig rig, released;

        for (auto* r : { &rig, &released })
        {
            setParameter (r->processor, "follow", (float) follow);
            setParameter (r->processor, "ties", 1.0f);
            setParameter (r->processor, "gate", 1.0f);
            r->run (512, { press (57), press (60) });
            r->runFor (24000 + 300);
        }

        ASSERT_EQ (rig.ledger.soundingCount(), 1);

        EXPECT_EQ (rig.run (32, { juce::MidiMessage::allNotesOff (4) }), released.run (32, { release (57), release (60) }));
        // Only hold-to-play (follow 2) stops when nothing is held. In the other modes the sounding
        // note runs on.
        EXPECT_EQ (rig.ledger.soundingCount(), follow == 2 ? 0 : 1);

        rig.runFor (24000);
        released.runFor (24000);
        EXPECT_EQ (rig.events, released.events);
        EXPECT_TRUE (rig.ledger.faults.empty());
    }
}

TEST (PulseProcessor, RegeneratingKeepsTheSoundingNotesEnding)
{
    Rig rig;
    setParameter (rig.processor, "ties", 1.0f);
    // With ties at 1, the note from step 0 is still sounding when the regenerating begins.
    rig.run (512); // step 0: degree 11 held over the rest after it
    ASSERT_EQ (rig.ledger.soundingCount(), 1);

    for (int seed = 2; seed < 40; ++seed)
    {
        rig.processor.setSeed (seed);
        rig.run (512);
        // After each block, the scheduler's base pattern must already match the new seed.
        EXPECT_EQ (rig.processor.getScheduler().base, pulse::generate (rig.processor.genParams()));
    }

    rig.runFor (24000 * 8);
    rig.run (64, {}, false);
    EXPECT_TRUE (rig.ledger.faults.empty()) << rig.ledger.faults.front();
    EXPECT_EQ (rig.ledger.soundingCount(), 0);
    EXPECT_EQ (rig.processor.uiPattern, rig.processor.getScheduler().live);
}

TEST (PulseProcessor, BlocksOnlyTryTheDisplaysLockAndNeverKeepIt)
{
    // A block that finds the lock free copies the pattern and frees the lock
    // again; one that finds the display holding it leaves both alone.
    Rig rig;

    for (int seed = 2; seed < 6; ++seed)
    {
        rig.processor.setSeed (seed); // a new pattern to copy
        rig.run (512);
        // A successful tryEnter shows that the block left the lock free. The matching exit below
        // keeps the next block from finding it held.
        ASSERT_TRUE (rig.processor.uiLock.tryEnter()) << "still held after the block of seed " << seed;
        EXPECT_EQ (rig.processor.uiPattern, rig.processor.getScheduler().live);
        rig.processor.uiLock.exit();
    }

    const auto shown = rig.processor.uiPattern;
    rig.processor.setSeed (40);

    {
        // Holds the lock as the display would for the whole inner block. The seed 40 pattern
        // therefore cannot be copied until this scope ends.
        const juce::SpinLock::ScopedLockType display (rig.processor.uiLock);
        rig.run (512);
        EXPECT_FALSE (rig.processor.uiLock.tryEnter()) << "the block let go of the display's lock";
        EXPECT_EQ (rig.processor.uiPattern, shown);
    }

    rig.run (512);
    EXPECT_NE (rig.processor.uiPattern, shown);
    EXPECT_EQ (rig.processor.uiPattern, rig.processor.getScheduler().live);
}

TEST (PulseProcessor, HostValuesThatMakeNoSense)
{
    struct Case
    {
        const char* name;
        double bpm;
        int numerator, denominator;
    };

    const double inf = std::numeric_limits<double>::infinity();

    for (const auto& c : { Case { "tempo not a number", std::nan (""), 4, 4 }, Case { "infinite tempo", inf, 4, 4 },
                           Case { "huge tempo", 1.0e300, 4, 4 }, Case { "very fast", 1.0e7, 4, 4 },
                           Case { "zero tempo", 0.0, 4, 4 }, Case { "negative tempo", -120.0, 4, 4 },
                           Case { "numerator 0", 120.0, 0, 4 }, Case { "denominator 0", 120.0, 3, 0 },
                           Case { "negative signature", 120.0, -3, -8 } })
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        setParameter (rig.processor, "mutate", 1.0f);
        setParameter (rig.processor, "progression", 3);
        double ppq = 0.0;

        for (int b = 0; b < 40; ++b)
        {
            auto position = FakePlayHead::playing (c.bpm, ppq, c.numerator, c.denominator);
            rig.head.position = position;
            rig.runAsIs (512);

            // The position advances only for a finite positive tempo; otherwise the host stays at
            // 0.0 for all 40 blocks.
            if (std::isfinite (c.bpm) && c.bpm > 0)
                ppq += 512 * c.bpm / 60.0 / 48000.0;
        }

        // A stopped block ends whatever the nonsense values left sounding. The ledger then shows
        // whether every note was paired.
        rig.run (64, {}, false);
        EXPECT_TRUE (rig.ledger.faults.empty()) << rig.ledger.faults.front();
        EXPECT_EQ (rig.ledger.soundingCount(), 0);
        // Progression 3 is expected to keep the chord index within 0..3 whatever the host reports.
        EXPECT_GE (rig.processor.uiChord.load(), 0);
        EXPECT_LE (rig.processor.uiChord.load(), 3);
    }

    // A tempo that is not a number counts as none: the default 120 plays.
    Rig a, b;
    // Rig a plays 512 samples at its default 120 bpm, the output that a NaN tempo must reproduce.
    const auto expected = a.run (512);
    b.head.position = FakePlayHead::playing (std::nan (""), 0.0);
    EXPECT_EQ (b.runAsIs (512), expected);
}

TEST (PulseProcessor, ProcessBlockDoesNotAllocate)
{
    Rig rig;
    setParameter (rig.processor, "follow", 1);
    setParameter (rig.processor, "mutate", 0.8f);
    setParameter (rig.processor, "swing", 0.3f);
    rig.bpm = 300.0;
    const std::vector<juce::MidiMessage> input { press (50), press (62), juce::MidiMessage::allNotesOff (1) };

    // Warm up: the host's MIDI buffer grows to its working size once.
    for (int i = 0; i < 200; ++i)
        rig.run (512, i % 7 == 0 ? input : std::vector<juce::MidiMessage> {});

    for (int i = 0; i < 400; ++i)
    {
        if (i % 50 == 0)
            rig.processor.setSeed (100 + i); // regenerates in the next block

        // The host's MIDI buffer is filled outside the counter's scope, so only allocations made
        // by processBlock itself are counted.
        juce::MidiBuffer& midi = rig.midi;
        midi.clear();

        if (i % 9 == 0)
            for (auto& m : input)
                midi.addEvent (m, 0);

        // At 300 bpm each 512-sample block advances 0.0533 quarter notes, starting at 40.0.
        const double ppq = 40.0 + i * 512 * rig.bpm / 60.0 / 48000.0;
        rig.head.position = FakePlayHead::playing (rig.bpm, ppq);

        // Block 300 jumps back to 3.0, so the relocation path must not allocate either.
        if (i == 300)
            rig.head.position = FakePlayHead::playing (rig.bpm, 3.0); // a jump

        // The counter covers only the processBlock call below. A seed change every 50 blocks means
        // regeneration also runs inside it.
        ScopedAllocationCounter allocations;
        rig.processor.processBlock (rig.buffer, midi);
        ASSERT_EQ (allocations.count(), 0u) << "block " << i;
    }
}
} // namespace
