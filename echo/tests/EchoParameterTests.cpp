/*
 * Pins down the echo plugin's parameter surface with table-driven GoogleTest cases. It checks the
 * parameter layout, the value texts, the tempo-synced delay times, the factory presets, program
 * selection and the fixed processor answers. Every test builds a fresh EchoProcessor and reads or
 * writes values through its apvts and the kit helpers setPlain and plainOf. kParameterIds gives
 * the column order that the preset table's values follow.
 */
#include "echo/tests/EchoTestKit.h"

#include <climits>
#include <limits>

using namespace vellmark::test;

namespace
{
// Maps the plain value into the knob's 0..1 travel first, so the text goes through the same range
// and skew the host would see.
juce::String textOf (EchoProcessor& echo, const char* id, float plain)
{
    auto* parameter = echo.apvts.getParameter (id);
    return parameter->getText (parameter->convertTo0to1 (plain), 0);
}

// Ten ids, every parameter except bypass, which programs never touch; PresetTable's values arrays
// are indexed in this order.
const char* const kParameterIds[] { "mode", "sync", "time", "feedback", "tone", "wow", "width", "mix", "output", "hold" };
} // namespace

TEST (EchoParameters, LayoutTable)
{
    struct Row
    {
        const char* id;
        const char* name;
        float start, end, defaultValue;
    };

    // Rows follow the order of getParameters(), so inserting or reordering a parameter breaks this
    // table; bypass must stay last.
    const Row rows[] {
        { "mode", "Mode", 0, 3, 0 },
        { "sync", "Sync", 0, 13, 7 },
        { "time", "Time", 5, 2500, 375 },
        { "feedback", "Feedback", 0, 1.1f, 0.45f },
        { "tone", "Tone", 0, 1, 0.5f },
        { "wow", "Wow", 0, 1, 0.3f },
        { "width", "Width", 0, 1.5f, 1 },
        { "mix", "Mix", 0, 1, 0.35f },
        { "output", "Output", -24, 6, 0 },
        { "hold", "Hold", 0, 1, 0 },
        { "bypass", "Bypass", 0, 1, 0 },
    };

    EchoProcessor echo;
    const auto& parameters = echo.getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (rows));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id); // layout order
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, row.start);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, row.end);
        // The default is stored normalised, so it is mapped back to plain before it is compared;
        // the 1e-3 tolerance absorbs the skew round trip on Time.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1e-3f);
    }

    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (echo.apvts.getParameter ("mode"));
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->choices, (juce::StringArray { "Analog", "Tape", "Clean", "Ping-pong" }));
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (echo.apvts.getParameter ("hold")), nullptr);
    EXPECT_EQ (echo.getBypassParameter(), echo.apvts.getParameter ("bypass"));
    EXPECT_EQ (echo.apvts.state.getType().toString(), "ECHO");
}

TEST (EchoParameters, ValueTexts)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };

    // Time switches from whole milliseconds to seconds with two decimals at 1000 ms. Percent texts
    // are value times 100. Output gets a leading "+" only above zero.
    const Case cases[] {
        { "time", 5, "5 ms" },
        { "time", 375, "375 ms" },
        { "time", 999.6f, "1000 ms" }, // still below a second before rounding
        { "time", 1000, "1.00 s" },
        { "time", 2500, "2.50 s" },
        { "feedback", 1.1f, "110 %" },
        { "width", 1.5f, "150 %" },
        { "mix", 0.35f, "35 %" },
        { "output", -3, "-3.0 dB" },
        { "output", 6, "+6.0 dB" },
        { "output", 0, "0.0 dB" },
        { "mode", 3, "Ping-pong" },
        { "sync", 7, "1/8D" },
        { "sync", 13, "2 bars" },
    };

    EchoProcessor echo;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        EXPECT_EQ (textOf (echo, c.id, c.value), c.text);
    }

    // The middle of the time knob reads 400 ms.
    EXPECT_NEAR (echo.apvts.getParameter ("time")->convertFrom0to1 (0.5f), 400.0f, 0.05f);
}

TEST (EchoParameters, EachKnobAtTwelveOClock)
{
    // Only Time has a skewed travel; every other knob is linear, so its
    // middle reads the middle of its range.
    const std::pair<const char*, const char*> middles[] {
        { "time", "400 ms" }, { "feedback", "55 %" }, { "tone", "50 %" },  { "wow", "50 %" },
        { "width", "75 %" },  { "mix", "50 %" },       { "output", "-9.0 dB" },
    };

    EchoProcessor echo;
    for (const auto& [id, text] : middles)
        EXPECT_EQ (echo.apvts.getParameter (id)->getText (0.5f, 0), juce::String (text)) << id;
}

TEST (EchoParameters, SyncTable)
{
    struct Row
    {
        const char* name;
        float msAt120; // 4/4
    };

    // Index 0 returns the free time unchanged. At 120 BPM a quarter is 500 ms, dotted values are
    // ×1.5 (1/8D = 250 × 1.5 = 375) and triplets are ×2/3.
    const Row rows[] {
        { "Free", 95.0f },  // the free time passes through
        { "1/32", 62.5f },  { "1/16T", 250.0f / 3.0f }, { "1/16", 125.0f }, { "1/16D", 187.5f },
        { "1/8T", 500.0f / 3.0f }, { "1/8", 250.0f }, { "1/8D", 375.0f }, { "1/4T", 1000.0f / 3.0f },
        { "1/4", 500.0f }, { "1/4D", 750.0f }, { "1/2", 1000.0f }, { "1 bar", 2000.0f }, { "2 bars", 4000.0f },
    };

    const auto& names = EchoProcessor::syncNames();
    ASSERT_EQ (names.size(), (int) std::size (rows));

    for (int i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (rows[i].name);
        EXPECT_EQ (names[i], rows[i].name);
        EXPECT_NEAR (EchoProcessor::delayTimeMs (i, 95.0f, 120.0, 4, 4), rows[i].msAt120, 1e-3f);
    }

    struct Case
    {
        const char* name;
        int sync;
        double bpm;
        int numerator, denominator;
        float ms;
    };

    // Tempo is clamped to 20..400 BPM, so a quarter at 10 BPM is 60000/20 = 3000 ms. Bars count
    // signature beats: 6/8 at 120 is 6 × 250 = 1500 ms. A zero denominator still yields 6000 ms,
    // three whole notes of 2000 ms. Note values such as 1/8 at 90 BPM ignore the signature: 666.7
    // / 2 ≈ 333.3 ms.
    const Case cases[] {
        { "tempo 10 counts as 20", 9, 10.0, 4, 4, 3000.0f },
        { "tempo 500 counts as 400", 9, 500.0, 4, 4, 150.0f },
        { "a bar of 6/8", 12, 120.0, 6, 8, 1500.0f },
        { "a bar of 7/8", 12, 120.0, 7, 8, 1750.0f },
        { "two bars of 3/4 at 90", 13, 90.0, 3, 4, 4000.0f },
        { "a bar over a zero denominator", 12, 120.0, 3, 0, 6000.0f },
        { "notes ignore the signature", 6, 90.0, 7, 8, 1000.0f / 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (EchoProcessor::delayTimeMs (c.sync, 95.0f, c.bpm, c.numerator, c.denominator), c.ms, 1e-3f);
    }
}

TEST (EchoPrograms, PresetTable)
{
    struct Row
    {
        const char* name;
        float values[10]; // in the order of kParameterIds
    };

    const Row rows[] {
        { "Slapback",          { 0, 0, 95, 0, 0.6f, 0.1f, 0.3f, 0.45f, 0, 0 } },
        { "Dub Echo",          { 1, 7, 375, 0.75f, 0.25f, 0.4f, 0.8f, 0.4f, 0, 0 } },
        { "Clean Quarter",     { 2, 9, 375, 0.35f, 0.8f, 0, 0.6f, 0.3f, 0, 0 } },
        { "Ping-Pong Eighths", { 3, 6, 375, 0.5f, 0.6f, 0.1f, 1.0f, 0.35f, 0, 0 } },
        { "Triplet Groove",    { 0, 5, 375, 0.4f, 0.5f, 0.2f, 0.7f, 0.3f, 0, 0 } },
        { "Tape Wash",         { 1, 11, 375, 0.85f, 0.35f, 0.7f, 1.3f, 0.45f, 0, 0 } },
        { "Runaway",           { 0, 9, 375, 1.05f, 0.45f, 0.3f, 0.8f, 0.4f, -3, 0 } },
        { "Doubler",           { 2, 0, 22, 0, 0.9f, 0.15f, 1.2f, 0.5f, 0, 0 } },
    };

    EchoProcessor echo;
    ASSERT_EQ (echo.getNumPrograms(), (int) std::size (rows));

    // Every preset over the defaults, whatever was set before.
    for (int p = (int) std::size (rows) - 1; p >= 0; --p)
    {
        SCOPED_TRACE (rows[p].name);
        EXPECT_EQ (echo.getProgramName (p), rows[p].name);

        // Dirtying these values first proves that a program writes every one of the ten parameters
        // rather than only the ones it changes.
        setPlain (echo, { { "output", -20 }, { "hold", 1 }, { "time", 2000 }, { "bypass", 1 } });
        echo.setCurrentProgram (p);
        EXPECT_EQ (echo.getCurrentProgram(), p);

        for (size_t i = 0; i < std::size (kParameterIds); ++i)
            EXPECT_NEAR (plainOf (echo, kParameterIds[i]), rows[p].values[i], 1e-3f) << kParameterIds[i];

        // Bypass was set to 1 above and must survive the program change.
        EXPECT_EQ (plainOf (echo, "bypass"), 1.0f); // untouched by programs
    }
}

TEST (EchoPrograms, NewProcessorIsOnSlapbackAndBadIndicesChangeNothing)
{
    EchoProcessor echo;
    // A fresh processor reports program 0 and already holds Slapback's values: Free sync with a 95
    // ms time.
    EXPECT_EQ (echo.getCurrentProgram(), 0);
    EXPECT_EQ (echo.apvts.getParameter ("sync")->getCurrentValueAsText(), "Free");
    EXPECT_EQ (echo.apvts.getParameter ("time")->getCurrentValueAsText(), "95 ms");

    // Program 6 is Runaway, whose output of -3 dB is checked after the loop.
    echo.setCurrentProgram (6);
    setPlain (echo, "mix", 0.9f);

    // Eight presets make 8 the first index past the end. Every out-of-range index, including the
    // int extremes, must leave both the program number and the edited mix untouched and return an
    // empty name.
    for (int bad : { -1, 8, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (bad);
        echo.setCurrentProgram (bad);
        EXPECT_EQ (echo.getCurrentProgram(), 6);
        EXPECT_NEAR (plainOf (echo, "mix"), 0.9f, 1e-6f);
        EXPECT_EQ (echo.getProgramName (bad), "");
    }

    // "Doubler" after "Runaway" brings the output back to 0 dB.
    EXPECT_NEAR (plainOf (echo, "output"), -3.0f, 1e-4f);
    echo.setCurrentProgram (7);
    EXPECT_EQ (plainOf (echo, "output"), 0.0f);
}

TEST (EchoProcessorShell, FixedAnswersAndBusRule)
{
    EchoProcessor echo;
    EXPECT_EQ (echo.getName(), "Vellmark Echo");
    // A fixed 12 s tail is reported regardless of the parameter values.
    EXPECT_EQ (echo.getTailLengthSeconds(), 12.0);
    EXPECT_FALSE (echo.acceptsMidi());
    EXPECT_FALSE (echo.producesMidi());
    EXPECT_FALSE (echo.isMidiEffect());
    EXPECT_TRUE (echo.hasEditor());
    EXPECT_EQ (echo.getTotalNumInputChannels(), 2);
    EXPECT_EQ (echo.getTotalNumOutputChannels(), 2);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto none = juce::AudioChannelSet::disabled();

    struct Case
    {
        juce::AudioChannelSet in, out;
        bool supported;
    };

    // Accepted layouts are stereo or mono to stereo, and mono to mono. Stereo into mono, a
    // disabled bus on either side and 5.1 input are refused.
    const Case cases[] {
        { stereo, stereo, true }, { mono, stereo, true }, { mono, mono, true },  { stereo, mono, false },
        { none, stereo, false },  { stereo, none, false }, { juce::AudioChannelSet::create5point1(), stereo, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        EXPECT_EQ (echo.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.supported);
    }
}
