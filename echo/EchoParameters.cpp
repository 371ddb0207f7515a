// The parameters of Vellmark Echo, its sync table and its factory presets.

#include "echo/EchoProcessor.h"

#include "pedal/ParamHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
// The order matches the engine's Mode enum values, analog 0 to pingPong 3.
const juce::StringArray kModes { "Analog", "Tape", "Clean", "Ping-pong" };

// Parallel to syncNames(): the note value in quarter-note beats; 0 is free
// time, a negative value a number of bars.
constexpr double kSyncBeats[] {
    0.0,                // Free
    0.125,              // 1/32
    1.0 / 6.0,          // 1/16T
    0.25,               // 1/16
    0.375,              // 1/16D
    1.0 / 3.0,          // 1/8T
    0.5,                // 1/8
    0.75,               // 1/8D
    2.0 / 3.0,          // 1/4T
    1.0,                // 1/4
    1.5,                // 1/4D
    2.0,                // 1/2
    -1.0,               // 1 bar
    -2.0,               // 2 bars
};

// Gives 14 entries, one per name in syncNames(). delayTimeMs uses it to clamp the index to 0 … 13.
constexpr int numSyncChoices = (int) (sizeof (kSyncBeats) / sizeof (kSyncBeats[0]));

// "375 ms" below a second, "1.25 s" from there on.
juce::String timeText (float value, int /*maximumStringLength*/)
{
    // 999.6 rounds to "1000 ms", while exactly 1000 already reads "1.00 s".
    if (value < 1000.0f)
        return juce::String (juce::roundToInt (value)) + " ms";

    return juce::String ((double) value / 1000.0, 2) + " s";
}

// Puts 400 ms at the middle of the time knob: ln 0.5 / ln (395 / 2495).
constexpr float timeSkew = 0.37606493f;
} // namespace

// Built once on first use. Each name's index is both the sync parameter's choice index and the
// index into kSyncBeats.
const juce::StringArray& EchoProcessor::syncNames()
{
    static const juce::StringArray names { "Free", "1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8",
                                           "1/8D", "1/4T", "1/4", "1/4D", "1/2", "1 bar", "2 bars" };
    return names;
}

juce::AudioProcessorValueTreeState::ParameterLayout EchoProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    pedal::FloatParameterAdder addFloatParameter { layout };

    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode", kModes, 0));
    // Default choice 7 is 1/8D, which at 120 bpm is 0.75 × 60000 / 120 = 375 ms, the same as the
    // time default.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "sync", 1 }, "Sync", syncNames(), 7));
    // With the skew, knob position 0.5 gives 5 + 2495 × 0.5^(1/0.376) ≈ 5 + 395 = 400 ms.
    addFloatParameter ("time", "Time", { 5.0f, 2500.0f, 0.0f, timeSkew }, 375.0f, timeText);
    addFloatParameter ("feedback", "Feedback", { 0.0f, 1.1f, 0.0f, 1.0f }, 0.45f, pedal::pct);
    addFloatParameter ("tone", "Tone", { 0.0f, 1.0f, 0.0f, 1.0f }, 0.5f, pedal::pct);
    addFloatParameter ("wow", "Wow", { 0.0f, 1.0f, 0.0f, 1.0f }, 0.3f, pedal::pct);
    addFloatParameter ("width", "Width", { 0.0f, 1.5f, 0.0f, 1.0f }, 1.0f, pedal::pct);
    addFloatParameter ("mix", "Mix", { 0.0f, 1.0f, 0.0f, 1.0f }, 0.35f, pedal::pct);
    // Spans −24 … +6 dB, inside the −36 … +12 dB the engine clamps to.
    addFloatParameter ("output", "Output", { -24.0f, 6.0f, 0.0f, 1.0f }, 0.0f, pedal::dB);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "hold", 1 }, "Hold", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));

    return layout;
}

const std::vector<pedal::Preset>& EchoProcessor::presets()
{
    // Only Slapback and Doubler list a time, both with sync 0 (Free). The others name a sync
    // index, e.g. 7 for 1/8D, 9 for 1/4 and 11 for 1/2. Runaway sets feedback past 1 and lowers
    // output by 3 dB.
    static const std::vector<pedal::Preset> table {
        { "Slapback",
          { { "mode", 0 }, { "sync", 0 }, { "time", 95 }, { "feedback", 0 }, { "tone", 0.6f },
            { "wow", 0.1f }, { "width", 0.3f }, { "mix", 0.45f } } },
        { "Dub Echo",
          { { "mode", 1 }, { "sync", 7 }, { "feedback", 0.75f }, { "tone", 0.25f },
            { "wow", 0.4f }, { "width", 0.8f }, { "mix", 0.4f } } },
        { "Clean Quarter",
          { { "mode", 2 }, { "sync", 9 }, { "feedback", 0.35f }, { "tone", 0.8f },
            { "wow", 0 }, { "width", 0.6f }, { "mix", 0.3f } } },
        { "Ping-Pong Eighths",
          { { "mode", 3 }, { "sync", 6 }, { "feedback", 0.5f }, { "tone", 0.6f },
            { "wow", 0.1f }, { "width", 1.0f }, { "mix", 0.35f } } },
        { "Triplet Groove",
          { { "mode", 0 }, { "sync", 5 }, { "feedback", 0.4f }, { "tone", 0.5f },
            { "wow", 0.2f }, { "width", 0.7f }, { "mix", 0.3f } } },
        { "Tape Wash",
          { { "mode", 1 }, { "sync", 11 }, { "feedback", 0.85f }, { "tone", 0.35f },
            { "wow", 0.7f }, { "width", 1.3f }, { "mix", 0.45f } } },
        { "Runaway",
          { { "mode", 0 }, { "sync", 9 }, { "feedback", 1.05f }, { "tone", 0.45f },
            { "wow", 0.3f }, { "width", 0.8f }, { "mix", 0.4f }, { "output", -3 } } },
        { "Doubler",
          { { "mode", 2 }, { "sync", 0 }, { "time", 22 }, { "feedback", 0 }, { "tone", 0.9f },
            { "wow", 0.15f }, { "width", 1.2f }, { "mix", 0.5f } } },
    };
    return table;
}

float EchoProcessor::delayTimeMs (int sync, float freeTimeMs, double bpm, int numerator, int denominator) noexcept
{
    // Indices out of range are clamped, not rejected, so −1 acts as Free and 20 as 2 bars.
    sync = std::clamp (sync, 0, numSyncChoices - 1);

    if (sync == 0)
        return freeTimeMs;

    auto beats = kSyncBeats[sync];

    if (beats < 0.0)
        beats = numerator * 4.0 * std::abs (beats) / std::max (1, denominator);

    // At 120 bpm, 1/8D gives 375 ms, and the tempo is clamped to 20 … 400 bpm. Two bars of 4/4 at
    // 120 bpm give 4000 ms, which the engine later limits to 2500.
    return (float) (beats * 60000.0 / std::clamp (bpm, 20.0, 400.0));
}
