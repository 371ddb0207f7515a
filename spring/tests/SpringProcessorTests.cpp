/*
 * Google Test checks of SpringProcessor as a plugin: the panel description, the eleven parameters'
 * ranges, defaults and display texts, the eight presets, saved state, the meter lamp, and how
 * processing responds to controls, allocation and block sizes. The helpers in the anonymous
 * namespace read and write parameters in plain units through apvts, so each test states values the
 * way the panel shows them. Each test builds its own processor. Audio tests call prepareToPlay
 * before processBlock, except the one that checks the unprepared path. stateOf, load and blobOf
 * come from StateBlobs, and ScopedAllocationCounter comes from AllocationCounter.
 */
#include "spring/SpringProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/StateBlobs.h"

#include <gtest/gtest.h>

#include <map>

using namespace vellmark::test;

namespace
{
// Reads the atomic raw value, which apvts keeps in plain units (decay in seconds, lowcut in Hz),
// not the normalised 0..1 form.
float plain (SpringProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// Converts the plain value to the normalised form before setting it, so the raw value and any
// listeners update just as a host edit would.
void set (SpringProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Formats through the normalised form, so the text reflects the range's own rounding and snapping
// (249.6 ms shows as "250 ms"), capped at 32 characters.
juce::String textOf (SpringProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.apvts.getParameter (id);
    return parameter->getText (parameter->convertTo0to1 (plainValue), 32);
}

// The same order that getParameters returns, as the Parameters test checks index by index; the
// preset table's value columns follow it too.
const std::vector<const char*> parameterIds { "type", "decay", "predelay", "tone", "mod", "lowcut",
                                              "width", "mix", "output", "freeze", "bypass" };

// Every parameter's plain value.
std::map<std::string, float> valuesOf (SpringProcessor& p)
{
    // Keyed by id, so two processors compare with == parameter by parameter, using exact float
    // equality.
    std::map<std::string, float> values;
    for (auto* id : parameterIds)
        values[id] = plain (p, id);
    return values;
}

// The same seed always gives the same buffer, with values in -0.5..0.5 on every channel.
void fillNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
}
} // namespace

// Checks the text and layout the shared panel draws: the title strings, one FREEZE toggle, no
// combo box, no dims, and eight knobs.
TEST (SpringPedal, DescribesItsPanel)
{
    SpringProcessor p;
    const auto& spec = p.spec;

    EXPECT_STREQ (spec.title, "VELLMARK SPRING");
    EXPECT_STREQ (spec.subtitle, "SPRING  /  PLATE  /  HALL  /  SHIMMER REVERB");
    EXPECT_EQ (spec.comboParamId, nullptr);
    EXPECT_EQ (spec.comboTooltip, nullptr);
    EXPECT_STREQ (spec.sectionLabel, "TAIL");
    ASSERT_EQ (spec.toggles.size(), 1u);
    EXPECT_STREQ (spec.toggles[0].first, "freeze");
    EXPECT_STREQ (spec.toggles[0].second, "FREEZE");
    EXPECT_TRUE (spec.dims.empty());

    using Scale = vellui::KnobScale;
    struct Knob
    {
        const char* id;
        const char* label;
        Scale scale;
        juce::StringArray choices;
        const char* tooltip;
    };

    const Knob expected[] = {
        { "decay", "Decay", Scale::minMax, {}, "How long the tail rings, 0.2 to 20 seconds." },
        { "predelay", "Pre-delay", Scale::minMax, {}, "Gap before the reverb starts; keeps vocals and drums clear." },
        { "tone", "Tone", Scale::zeroToTen, {}, "Dark to bright tail." },
        { "mix", "Mix", Scale::zeroToTen, {}, "Up to 5 adds reverb over the full dry signal; above 5 the dry fades out (10 = reverb only, for return tracks)." },
        { "type", "Type", Scale::stepped, { "SPRG", "PLATE", "HALL", "SHIM" }, "Spring, plate, hall, or shimmer (hall with an octave-up halo)." },
        { "mod", "Mod", Scale::zeroToTen, {}, "Slow chorus in the tail, against metallic ringing." },
        { "lowcut", "Low cut", Scale::minMax, {}, "Keeps the low end out of the reverb." },
        { "width", "Width", Scale::zeroToTen, {}, "Mono to extra wide." },
    };

    ASSERT_EQ (spec.smallKnobs.size(), 4u);
    // expected[0..3] are compared with bigKnobs and expected[4..7] with smallKnobs; each knob id
    // must also name a real parameter.
    for (size_t k = 0; k < 8; ++k)
    {
        const auto& knob = k < 4 ? spec.bigKnobs[k] : spec.smallKnobs[k - 4];
        SCOPED_TRACE (expected[k].id);
        EXPECT_STREQ (knob.id, expected[k].id);
        EXPECT_STREQ (knob.label, expected[k].label);
        EXPECT_EQ (knob.scale, expected[k].scale);
        EXPECT_EQ (knob.choices, expected[k].choices);
        EXPECT_STREQ (knob.tooltip, expected[k].tooltip);
        EXPECT_NE (p.apvts.getParameter (knob.id), nullptr);
    }
}

TEST (SpringPedal, Parameters)
{
    SpringProcessor p;

    struct Case
    {
        const char* id;
        const char* name;
        float start, end, skew, defaultValue;
        std::vector<std::pair<float, const char*>> texts;
    };

    // Listed in getParameters order. For decay, 9.999 s shows two decimals ("10.00 s") while 10 s
    // shows one ("10.0 s"), so the display switches format at ten seconds.
    const Case cases[] = {
        { "type", "Type", 0, 3, 1, 0, { { 0, "Spring" }, { 1, "Plate" }, { 2, "Hall" }, { 3, "Shimmer" } } },
        { "decay", "Decay", 0.2f, 20, 0.3219788f, 2.5f, { { 2.5f, "2.50 s" }, { 9.999f, "10.00 s" }, { 10, "10.0 s" }, { 12, "12.0 s" } } },
        { "predelay", "Pre-delay", 0, 250, 1, 0, { { 30, "30 ms" }, { 0, "0 ms" }, { 249.6f, "250 ms" } } },
        { "tone", "Tone", 0, 1, 1, 0.5f, { { 0.5f, "50 %" } } },
        { "mod", "Modulation", 0, 1, 1, 0.3f, { { 0.3f, "30 %" } } },
        { "lowcut", "Low cut", 20, 600, 0.3943135f, 80, { { 120, "120 Hz" }, { 20, "20 Hz" } } },
        { "width", "Width", 0, 1.5f, 1, 1, { { 1.3f, "130 %" } } },
        { "mix", "Mix", 0, 1, 1, 0.3f, { { 1, "100 %" } } },
        { "output", "Output", -24, 6, 1, 0, { { 6, "+6.0 dB" }, { -12.5f, "-12.5 dB" }, { 0, "0.0 dB" } } },
        { "freeze", "Freeze", 0, 1, 1, 0, {} },
        { "bypass", "Bypass", 0, 1, 1, 0, {} },
    };

    const auto& all = p.getParameters();
    ASSERT_EQ (all.size(), 11);

    for (int index = 0; index < 11; ++index)
    {
        const auto& c = cases[index];
        SCOPED_TRACE (c.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (all[index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), c.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (64), c.name);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start);
        EXPECT_FLOAT_EQ (range.end, c.end);
        EXPECT_NEAR (range.skew, c.skew, 1.0e-6);
        // Compares the default in plain units by mapping the normalised default back through the
        // range, e.g. decay gives 2.5 s.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (parameter->getDefaultValue()), c.defaultValue);

        for (auto [value, text] : c.texts)
            EXPECT_EQ (textOf (p, c.id, value), text);
    }

    // Index 0 must be a choice parameter and index 9 a bool; the bypass at index 10 is the one
    // reported to the host.
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (all[0]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (all[9]), nullptr);
    EXPECT_EQ (p.getBypassParameter(), all[10]);
}

TEST (SpringPedal, PresetsSetTheirValuesOverTheDefaults)
{
    // type, decay, predelay, tone, mod, lowcut, width, mix, output, freeze, bypass
    struct Case
    {
        const char* name;
        std::vector<float> values;
    };

    const Case cases[] = {
        { "Surf Spring", { 0, 2.5f, 0, 0.75f, 0.3f, 150, 1, 0.4f, 0, 0, 0 } },
        { "Studio Plate", { 1, 1.8f, 30, 0.6f, 0.3f, 120, 1, 0.3f, 0, 0, 0 } },
        { "Small Room", { 2, 0.6f, 0, 0.55f, 0.15f, 250, 1, 0.25f, 0, 0, 0 } },
        { "Big Hall", { 2, 4.5f, 40, 0.5f, 0.3f, 80, 1, 0.35f, 0, 0, 0 } },
        { "Shimmer Up", { 3, 8, 0, 0.7f, 0.4f, 200, 1.3f, 0.4f, 0, 0, 0 } },
        { "Frozen Pad", { 2, 20, 0, 0.45f, 0.5f, 80, 1.3f, 0.5f, 0, 0, 0 } },
        { "Cave", { 2, 9, 60, 0.15f, 0.3f, 20, 1, 0.4f, 0, 0, 0 } },
        { "Gated 80s", { 1, 0.4f, 0, 0.85f, 0.3f, 200, 1, 0.45f, 0, 0, 0 } },
    };

    SpringProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 8);

    // A new processor is on its first preset.
    EXPECT_EQ (p.getCurrentProgram(), 0);

    // Program 0 is checked on the fresh processor without calling setCurrentProgram; later
    // programs are checked after switching.
    for (int program = 0; program < 8; ++program)
    {
        const auto& c = cases[program];
        SCOPED_TRACE (c.name);
        EXPECT_EQ (p.getProgramName (program), c.name);

        // Knobs moved and freeze on beforehand: the preset resets them; the
        // very first check is the fresh processor itself.
        if (program > 0)
        {
            // These knobs are moved first, so the check proves that the preset rewrote them rather
            // than left them where they were.
            set (p, "width", 0.1f);
            set (p, "output", -20.0f);
            set (p, "freeze", 1.0f);
            p.setCurrentProgram (program);
        }

        EXPECT_EQ (p.getCurrentProgram(), program);
        for (size_t k = 0; k < parameterIds.size(); ++k)
            EXPECT_NEAR (plain (p, parameterIds[k]), c.values[k], 1.0e-4) << parameterIds[k];
    }
}

// Switching preset resets freeze to 0 but keeps the user's bypass at 1.
TEST (SpringPedal, PresetsLeaveBypassAlone)
{
    SpringProcessor p;
    set (p, "bypass", 1.0f);
    set (p, "freeze", 1.0f);
    p.setCurrentProgram (5);
    EXPECT_EQ (plain (p, "bypass"), 1.0f);
    EXPECT_EQ (plain (p, "freeze"), 0.0f);
}

// The reported tail stays at 20 s, the longest decay, whatever the decay knob is set to.
TEST (SpringPedal, NameAndTail)
{
    SpringProcessor p;
    EXPECT_EQ (p.getName(), "Vellmark Spring");
    EXPECT_EQ (p.getTailLengthSeconds(), 20.0);
    set (p, "decay", 0.2f);
    EXPECT_EQ (p.getTailLengthSeconds(), 20.0);
    EXPECT_FALSE (p.acceptsMidi());
}

// The copy must match program 6 and the edited output and freeze values exactly after a save and
// load.
TEST (SpringPedal, StateRoundTripsAndAcceptsAnotherPedalsBlob)
{
    SpringProcessor source;
    source.setCurrentProgram (6);
    set (source, "output", -3.5f);
    set (source, "freeze", 1.0f);

    SpringProcessor copy;
    load (copy, stateOf (source));
    EXPECT_EQ (copy.getCurrentProgram(), 6);
    EXPECT_EQ (valuesOf (copy), valuesOf (source));

    // A drive pedal's state: the parameters both have take its values, the
    // others their defaults; its own parameters stay in the tree.
    const auto drive = blobOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <pedal program=\"2\">"
                               "<PARAM id=\"drive\" value=\"0.7\"/><PARAM id=\"mix\" value=\"0.8\"/>"
                               "<PARAM id=\"tone\" value=\"0.1\"/><PARAM id=\"bypass\" value=\"1.0\"/></pedal>");

    SpringProcessor target;
    set (target, "decay", 7.0f);
    load (target, drive);

    // The program attribute only sets the program number: decay and lowcut come back at their
    // defaults (2.5 s, 80 Hz), not at program 2's Small Room values (0.6 s, 250 Hz), and the
    // earlier 7 s decay is discarded.
    EXPECT_EQ (target.getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (plain (target, "mix"), 0.8f);
    EXPECT_FLOAT_EQ (plain (target, "tone"), 0.1f);
    EXPECT_EQ (plain (target, "bypass"), 1.0f);
    EXPECT_FLOAT_EQ (plain (target, "decay"), 2.5f);
    EXPECT_FLOAT_EQ (plain (target, "lowcut"), 80.0f);
    EXPECT_TRUE (target.apvts.state.getChildWithProperty ("id", "drive").isValid());

    // Another program's state is ignored.
    const auto before = valuesOf (target);
    // Its root tag is ECHO rather than pedal, and loading it must change neither the values nor
    // the program.
    const auto echo = blobOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ECHO program=\"1\"><PARAM id=\"mix\" value=\"0.2\"/></ECHO>");
    load (target, echo);
    EXPECT_EQ (valuesOf (target), before);
    EXPECT_EQ (target.getCurrentProgram(), 2);
}

// Without prepareToPlay, processBlock must leave every sample bit-identical; the meter is set to
// 0.7 first so the test can see it overwritten with 0.
TEST (SpringPedal, ProcessingBeforePreparationLeavesTheAudioAndPublishesTheLamp)
{
    SpringProcessor p;
    juce::AudioBuffer<float> buffer (2, 300);
    fillNoise (buffer, 1);
    juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;

    p.meter = 0.7f;
    p.processBlock (buffer, midi); // must return: there is no working buffer yet

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
    EXPECT_EQ (p.meter.load(), 0.0f);
}

// Forty blocks of noise at full mix give the lamp a level above 0.05. The -1 sentinel then shows
// that an empty block still writes the lamp, and writes the same value.
TEST (SpringPedal, EveryBlockPublishesTheLampEvenAnEmptyOne)
{
    SpringProcessor p;
    set (p, "mix", 1.0f);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 40; ++b)
    {
        fillNoise (buffer, b);
        p.processBlock (buffer, midi);
    }

    const auto lamp = p.meter.load();
    EXPECT_GT (lamp, 0.05f);

    p.meter = -1.0f;
    juce::AudioBuffer<float> empty (2, 0);
    p.processBlock (empty, midi);
    EXPECT_EQ (p.meter.load(), lamp);
}

TEST (SpringPedal, EveryKnobAndSwitchReachesTheSound)
{
    // Each control moved away from where a fresh pedal set to the plate has
    // it changes what comes out (the spring's own modulation does not follow
    // the Modulation knob, so the plate it is).
    const std::map<std::string, float> moved { { "type", 2.0f }, { "decay", 10.0f }, { "predelay", 100.0f },
                                               { "tone", 1.0f }, { "mod", 1.0f }, { "lowcut", 400.0f },
                                               { "width", 0.0f }, { "mix", 1.0f }, { "output", -12.0f },
                                               { "freeze", 1.0f }, { "bypass", 1.0f } };

    // 48 × 512 = 24576 samples, about 0.51 s at 48 kHz, processed as exactly 48 blocks.
    juce::AudioBuffer<float> input (2, 48 * 512); // half a second
    fillNoise (input, 5);

    // Builds a fresh plate processor for each run, with at most one control moved, so each
    // difference comes from that control alone.
    const auto run = [&] (const char* id)
    {
        SpringProcessor p;
        set (p, "type", 1.0f);
        if (id != nullptr)
            set (p, id, moved.at (id));
        p.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> out (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < out.getNumSamples(); start += 512)
        {
            // The view points into out's own channel memory at offset start, so processing writes
            // straight into out.
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, 512);
            p.processBlock (view, midi);
        }
        return out;
    };

    const auto plainOut = run (nullptr);
    for (auto* id : parameterIds)
    {
        SCOPED_TRACE (id);
        const auto out = run (id);
        double difference = 0.0, level = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                difference += juce::square ((double) out.getSample (ch, i) - plainOut.getSample (ch, i));
                level += juce::square ((double) plainOut.getSample (ch, i));
            }
        // The energy of the difference must exceed 1e-4 of the baseline energy, i.e. the change
        // must be no quieter than -40 dB.
        EXPECT_GT (difference, 1.0e-4 * level);
    }
}

// Each pass creates the counter after prepareToPlay and after the freeze change, so only
// allocations inside processBlock are counted.
TEST (SpringPedal, ProcessBlockDoesNotAllocate)
{
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (type);
        SpringProcessor p;
        set (p, "type", (float) type);
        set (p, "predelay", 30.0f);
        p.prepareToPlay (44100.0, 256);

        juce::AudioBuffer<float> buffer (2, 1000); // longer than prepared: runs in pieces
        juce::MidiBuffer midi;
        fillNoise (buffer, type);

        for (bool freeze : { false, true })
        {
            set (p, "freeze", freeze ? 1.0f : 0.0f);
            vellmark::test::ScopedAllocationCounter allocations;
            for (int b = 0; b < 3; ++b)
                p.processBlock (buffer, midi);
            EXPECT_EQ (allocations.count(), 0u);
        }
    }
}

// Programs 0, 1 and 4 (Surf Spring, Studio Plate, Shimmer Up) must give sample-exact equal output
// however the 3000 samples are split, including one 3000-sample block against a 128-sample
// preparation.
TEST (SpringPedal, OutputDoesNotDependOnBlockSizes)
{
    // The processor's path: parameters read per block, the engine run in
    // pieces of its working buffer.
    for (int program : { 0, 1, 4 })
    {
        SCOPED_TRACE (program);
        juce::AudioBuffer<float> input (2, 3000);
        fillNoise (input, program);

        auto run = [&] (std::vector<int> sizes)
        {
            SpringProcessor p;
            p.setCurrentProgram (program);
            p.prepareToPlay (48000.0, 128);

            juce::AudioBuffer<float> all (input);
            juce::MidiBuffer midi;
            int start = 0;
            for (size_t k = 0; start < all.getNumSamples(); ++k)
            {
                // Sizes cycle with k % size and the last piece is cut to what remains. For {1,
                // 200, 77, 500}, three cycles cover 2334 samples, then 1, 200 and 77 more, and the
                // final piece is 388.
                const auto n = std::min (sizes[k % sizes.size()], all.getNumSamples() - start);
                juce::AudioBuffer<float> view (all.getArrayOfWritePointers(), 2, start, n);
                p.processBlock (view, midi);
                start += n;
            }
            return all;
        };

        const auto whole = run ({ 3000 });
        for (const auto& sizes : std::vector<std::vector<int>> { { 128 }, { 1, 200, 77, 500 } })
        {
            const auto split = run (sizes);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 3000; ++i)
                    ASSERT_EQ (split.getSample (ch, i), whole.getSample (ch, i)) << ch << " " << i;
        }
    }
}
