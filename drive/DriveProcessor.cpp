/*
 * Defines the drive pedal's knob sheet, parameter layout and presets, hands all three to
 * pedal::Processor, and keeps direct pointers to each parameter's raw value. prepareEngine
 * prepares the engine and reports its latency to the host. processEngine then copies every
 * parameter into one Settings per block, runs the engine on both channels in place and passes the
 * engine's lamp value on to meter. The parameter IDs in the layout, the spec and the raw lookups
 * must match exactly.
 */
#include "drive/DriveProcessor.h"

#include "pedal/ParamHelpers.h"

#include <memory>

namespace
{
using vellui::KnobScale;

// "Off" below 20 Hz, else "120 Hz".
juce::String hzOff (float value, int)
{
    // The 20 Hz cut-off matches the engine, which leaves the low split off below 20 Hz: 19 reads
    // "Off", while 119.6 reads "120 Hz".
    return value < 20.0f ? juce::String ("Off") : juce::String (juce::roundToInt (value)) + " Hz";
}

// The gate threshold, -80 … -30 dB, or "Off".
juce::String gate (float value, int)
{
    // Maps the 0 to 1 knob linearly onto -80 to -30 dB, so 0.5 gives 25 - 80 = -55 dB; under 0.01
    // the engine treats the gate as off.
    return value < 0.01f ? juce::String ("Off") : juce::String (juce::roundToInt (value * 50.0f - 80.0f)) + " dB";
}

juce::String bits (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " bit";
}

juce::String khz (float value, int)
{
    return juce::String ((double) value / 1000.0, 1) + " kHz";
}

const pedal::Spec& makeSpec()
{
    // Built once on first use and returned by reference, so every processor shares the same spec.
    // The mode labels follow the Mode order, and the last list ties Bits and Rate to the mode
    // parameter's crush value.
    static const pedal::Spec spec {
        "VELLMARK DRIVE",
        "TAPE  /  OVERDRIVE  /  FUZZ  /  BIT-CRUSH",
        { {
            { "drive", "Drive", KnobScale::minMax, {}, "How hard the signal is pushed, 0 to 60 dB." },
            { "tone", "Tone", KnobScale::zeroToTen, {}, "Tilt after the clipping: dark below 5, bright above." },
            { "level", "Level", KnobScale::minMax, {}, "Output volume. With Auto level on, loudness is matched first." },
            { "mix", "Mix", KnobScale::zeroToTen, {}, "Parallel distortion: below 10 the clean signal blends back in." },
        } },
        {
            { "mode", "Mode", KnobScale::stepped, { "TAPE", "OD", "FUZZ", "CRSH" },
              "Tape (soft), overdrive (warm), fuzz (hard), crush (digital)." },
            { "bias", "Bias", KnobScale::bipolar, {}, "Asymmetry: adds even harmonics, and a sputtering edge on fuzz." },
            { "lowkeep", "Low keep", KnobScale::minMax, {}, "Keeps lows below this clean, so bass and kick stay tight. 0 = off." },
            { "gate", "Gate", KnobScale::zeroToTen, {}, "Silences hiss between notes. 0 = off." },
            { "bits", "Bits", KnobScale::minMax, {}, "Crush mode: resolution." },
            { "crushrate", "Rate", KnobScale::minMax, {}, "Crush mode: sample rate." },
        },
        nullptr,
        "DRIVE",
        { { "autolevel", "AUTO LEVEL" } },
        { { "bits", "mode", vellmark::drive::crush, false },
          { "crushrate", "mode", vellmark::drive::crush, false } },
        nullptr
    };
    return spec;
}

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    pedal::FloatParameterAdder addFloatParameter { layout };

    // The choice order must stay Tape, Overdrive, Fuzz, Crush, because the raw value is the choice
    // index and readSettings casts it straight to a Mode (2.0 gives fuzz). The default index 1 is
    // Overdrive.
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "mode", 1 }, "Mode", juce::StringArray { "Tape", "Overdrive", "Fuzz", "Crush" }, 1));
    addFloatParameter ("drive", "Drive", { 0.0f, 60.0f }, 18.0f, pedal::dB);
    addFloatParameter ("tone", "Tone", { 0.0f, 1.0f }, 0.5f, pedal::pct);
    addFloatParameter ("level", "Level", { -24.0f, 12.0f }, 0.0f, pedal::dB);
    addFloatParameter ("mix", "Mix", { 0.0f, 1.0f }, 1.0f, pedal::pct);
    addFloatParameter ("bias", "Bias", { -0.5f, 0.5f }, 0.0f, pedal::bip);
    addFloatParameter ("lowkeep", "Low keep", { 0.0f, 300.0f }, 0.0f, hzOff);
    addFloatParameter ("gate", "Gate", { 0.0f, 1.0f }, 0.0f, gate);
    // An interval of 1 keeps Bits on whole numbers from 2 to 16.
    addFloatParameter ("bits", "Bits", { 2.0f, 16.0f, 1.0f }, 8.0f, bits);
    // The skew puts 8 kHz at the middle of the knob: ln 0.5 / ln (7000 / 47000).
    addFloatParameter ("crushrate", "Crush rate", { 1000.0f, 48000.0f, 0.0f, 0.3640025f }, 12000.0f, khz);
    // Both switches are stored as 0 or 1; readSettings splits them at 0.5.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "autolevel", 1 }, "Auto level", true));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}

std::vector<pedal::Preset> makePresets()
{
    // Mode values are choice indices, where 3 is Crush. The other values are in the parameters'
    // own units: dB for drive, Hz for low keep and crush rate, and 0 to 1 for tone, mix and gate.
    return {
        { "Warm Tape", { { "mode", 0.0f }, { "drive", 12.0f }, { "tone", 0.45f }, { "mix", 1.0f } } },
        { "Edge of Breakup", { { "mode", 1.0f }, { "drive", 18.0f }, { "tone", 0.7f } } },
        { "Blues Crunch", { { "mode", 1.0f }, { "drive", 30.0f }, { "tone", 0.5f }, { "bias", 0.1f } } },
        { "Fuzz Wall", { { "mode", 2.0f }, { "drive", 50.0f }, { "tone", 0.45f }, { "gate", 1.0f } } },
        { "Broken Speaker", { { "mode", 2.0f }, { "drive", 42.0f }, { "bias", 0.4f }, { "tone", 0.25f }, { "gate", 0.6f } } },
        { "Bass Grit", { { "mode", 1.0f }, { "drive", 24.0f }, { "lowkeep", 120.0f }, { "tone", 0.55f } } },
        { "Drum Smash", { { "mode", 0.0f }, { "drive", 36.0f }, { "mix", 0.35f }, { "tone", 0.6f } } },
        { "8-Bit", { { "mode", 3.0f }, { "drive", 6.0f }, { "bits", 6.0f }, { "crushrate", 11025.0f }, { "tone", 0.55f } } },
    };
}
} // namespace

// raw is filled positionally, so the lookups must stay in the same order as the RawValues fields,
// or a value would silently feed the wrong setting. Each ID must also exist in makeLayout, since
// an unknown ID yields a null pointer.
DriveProcessor::DriveProcessor()
    : pedal::Processor (makeSpec(), makeLayout(), makePresets()),
      raw { apvts.getRawParameterValue ("mode"),
            apvts.getRawParameterValue ("drive"),
            apvts.getRawParameterValue ("tone"),
            apvts.getRawParameterValue ("bias"),
            apvts.getRawParameterValue ("lowkeep"),
            apvts.getRawParameterValue ("bits"),
            apvts.getRawParameterValue ("crushrate"),
            apvts.getRawParameterValue ("gate"),
            apvts.getRawParameterValue ("level"),
            apvts.getRawParameterValue ("mix"),
            apvts.getRawParameterValue ("autolevel"),
            apvts.getRawParameterValue ("bypass") }
{
}

DriveProcessor::~DriveProcessor() = default;

void DriveProcessor::prepareEngine (double sampleRate, int maxBlock)
{
    engine.prepare (sampleRate, maxBlock);
    // Reported after prepare because the latency comes from the prepared engine. The engine delays
    // the dry and bypassed signal by the same amount, so the figure holds in every state.
    setLatencySamples (engine.getLatency());
}

vellmark::drive::Settings DriveProcessor::readSettings() const noexcept
{
    vellmark::drive::Settings s;
    s.mode = (int) raw.mode->load();
    s.drive = raw.drive->load();
    s.tone = raw.tone->load();
    s.bias = raw.bias->load();
    s.lowkeep = raw.lowkeep->load();
    s.bits = raw.bits->load();
    s.crushRate = raw.crushRate->load();
    s.gate = raw.gate->load();
    s.level = raw.level->load();
    s.mix = raw.mix->load();
    s.autoLevel = raw.autoLevel->load() > 0.5f;
    // Bypass on means not engaged; the engine then fades to the delayed dry signal rather than
    // switching at once.
    s.engaged = raw.bypass->load() < 0.5f;
    return s;
}

void DriveProcessor::processEngine (float* left, float* right, int numSamples, const Transport&)
{
    // The engine gets one snapshot per block and glides drive changes itself, so the result does
    // not depend on block size.
    engine.process (left, right, numSamples, readSettings());
    // The lamp follows the left wet signal before level and mix.
    meter.exchange (engine.getLamp());
}
