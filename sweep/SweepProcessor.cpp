/*
 * Connects the sweep pedal to the shared pedal framework and drives its engine. The spec lists the
 * knobs with their scales and help text, the layout declares the thirteen host parameters, and the
 * presets store named settings with choices as indices. The constructor caches each parameter's
 * atomic value. For each block, processEngine copies those values into a Controls snapshot, runs
 * the engine in place and passes the returned lamp level to meter.
 */
#include "sweep/SweepProcessor.h"

#include "pedal/ParamHelpers.h"

namespace
{
using Scale = vellui::KnobScale;

// The entries of the "sync" choice, one per length in vellmark::sweep::kSyncBeats.
const juce::StringArray kSync { "Free", "4 bars", "2 bars", "1 bar", "1/2", "1/4D", "1/4",
                                "1/4T", "1/8D", "1/8", "1/8T", "1/16", "1/16T" };

// "2.50 Hz", "800 Hz", "999.5 Hz", "1.00 kHz".
juce::String hz (float value, int /*maximumStringLength*/)
{
    // Below 10 Hz the text has two decimals and below 1000 Hz none; from 1000 Hz on the value is
    // shown in kHz with two decimals. The length limit is ignored.
    if (value < 10.0f)
        return juce::String (value, 2) + " Hz";
    if (value < 1000.0f)
        return juce::String (value, 0) + " Hz";
    return juce::String (value / 1000.0f, 2) + " kHz";
}

const pedal::Spec& makeSpec()
{
    // Built once on the first call as a function-local static, so the reference given to the base
    // constructor stays valid for the life of the program.
    static const pedal::Spec spec {
        "VELLMARK SWEEP",
        "LADDER FILTER  /  ENVELOPE  /  LFO",
        { { { "cutoff", "Cutoff", Scale::minMax, {}, "Where the filter sits, 20 Hz to 18 kHz." },
            { "resonance", "Resonance", Scale::zeroToTen, {}, "Peak at the cutoff; whistles near the top." },
            { "envelope", "Envelope", Scale::bipolar, {},
              "How far your playing level pushes the cutoff, up (+) or down (-). Auto-wah." },
            { "mix", "Mix", Scale::zeroToTen, {}, "10 = filtered only. Below 5 the filter blends over the dry signal." } } },
        { { "mode", "Mode", Scale::stepped, { "LP", "BP", "HP" }, "Low-pass (dark), band-pass (vocal), high-pass (thin)." },
          { "sens", "Speed", Scale::zeroToTen, {}, "How quickly the envelope follows your playing." },
          { "rate", "Rate", Scale::minMax, {}, "LFO speed in Hz. Dimmed while Sync follows the song tempo." },
          { "depth", "Depth", Scale::zeroToTen, {}, "How far the LFO sweeps the cutoff (up to 3 octaves each way)." },
          { "shape", "Shape", Scale::stepped, { "SIN", "TRI", "SQR", "RND" }, "LFO wave. Square chops, random steps." },
          { "drive", "Drive", Scale::zeroToTen, {}, "Saturation into the filter, for grit." } },
        "sync",
        "LFO SYNC",
        {},
        { { "rate", "sync", 0, false } },
        "Free: the Rate knob sets the LFO speed. A note value: the LFO locks to the song."
    };
    return spec;
}

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    pedal::FloatParameterAdder addFloatParameter { layout };

    // Every choice defaults to index 0 and keeps that index as its raw float value, which the
    // engine reads as a number.
    auto addChoice = [&layout] (const char* id, const char* name, const juce::StringArray& choices)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, 0));
    };

    // These choice orders fix the numbers in Controls: Low-pass, Band-pass and High-pass are mode
    // 0, 1 and 2, and Sine through Random are shape 0 to 3.
    addChoice ("mode", "Mode", { "Low-pass", "Band-pass", "High-pass" });
    addFloatParameter ("cutoff", "Cutoff", { 20.0f, 18000.0f, 0.0f, 0.22090782f }, 800.0f, hz);
    addFloatParameter ("resonance", "Resonance", { 0.0f, 1.0f }, 0.3f, pedal::pct);
    addFloatParameter ("envelope", "Envelope", { -1.0f, 1.0f }, 0.0f, pedal::bip);
    addFloatParameter ("sens", "Speed", { 0.0f, 1.0f }, 0.5f, pedal::pct);
    addChoice ("sync", "Sync", kSync);
    addFloatParameter ("rate", "Rate", { 0.05f, 20.0f, 0.0f, 0.22767024f }, 0.5f, hz);
    addFloatParameter ("depth", "Depth", { 0.0f, 1.0f }, 0.0f, pedal::pct);
    addChoice ("shape", "Shape", { "Sine", "Triangle", "Square", "Random" });
    addFloatParameter ("drive", "Drive", { 0.0f, 1.0f }, 0.1f, pedal::pct);
    addFloatParameter ("mix", "Mix", { 0.0f, 1.0f }, 1.0f, pedal::pct);
    addFloatParameter ("output", "Output", { -24.0f, 6.0f }, 0.0f, pedal::dB);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));

    return layout;
}

std::vector<pedal::Preset> makePresets()
{
    // Choice values are indices. Sync 1 is "4 bars", 4 is "1/2", 9 is "1/8" and 11 is "1/16";
    // shape 2 is square and mode 2 is high-pass.
    return {
        { "Funk Quack", { { "mode", 1 }, { "cutoff", 450 }, { "resonance", 0.55f }, { "envelope", 0.7f }, { "sens", 0.85f } } },
        { "Acid Squelch", { { "mode", 0 }, { "cutoff", 250 }, { "resonance", 0.85f }, { "envelope", 0.9f }, { "sens", 0.7f }, { "drive", 0.4f } } },
        { "Slow Sweep", { { "mode", 0 }, { "cutoff", 900 }, { "resonance", 0.35f }, { "sync", 1 }, { "depth", 0.6f }, { "shape", 0 } } },
        { "Tempo Chop", { { "mode", 0 }, { "cutoff", 300 }, { "resonance", 0.2f }, { "sync", 9 }, { "depth", 1.0f }, { "shape", 2 } } },
        { "Telephone", { { "mode", 1 }, { "cutoff", 1200 }, { "resonance", 0.3f }, { "drive", 0.3f } } },
        { "Dub Siren Lowpass", { { "mode", 0 }, { "cutoff", 600 }, { "resonance", 0.7f }, { "sync", 4 }, { "depth", 0.5f }, { "shape", 1 } } },
        { "Random Steps", { { "mode", 1 }, { "cutoff", 1500 }, { "resonance", 0.5f }, { "sync", 11 }, { "depth", 0.7f }, { "shape", 3 } } },
        { "Thin Riser", { { "mode", 2 }, { "cutoff", 120 }, { "resonance", 0.4f } } },
    };
}
} // namespace

// apvts exists once the base constructor has run. Each ID must match the layout exactly, because
// JUCE returns nullptr for an unknown one. The pointers fill the RawParameters fields in
// declaration order, so this list must follow that order.
SweepProcessor::SweepProcessor()
    : pedal::Processor (makeSpec(), makeLayout(), makePresets()),
      raw { apvts.getRawParameterValue ("mode"),
            apvts.getRawParameterValue ("cutoff"),
            apvts.getRawParameterValue ("resonance"),
            apvts.getRawParameterValue ("envelope"),
            apvts.getRawParameterValue ("sens"),
            apvts.getRawParameterValue ("sync"),
            apvts.getRawParameterValue ("rate"),
            apvts.getRawParameterValue ("depth"),
            apvts.getRawParameterValue ("shape"),
            apvts.getRawParameterValue ("drive"),
            apvts.getRawParameterValue ("mix"),
            apvts.getRawParameterValue ("output"),
            apvts.getRawParameterValue ("bypass") }
{
}

SweepProcessor::~SweepProcessor() = default;

void SweepProcessor::prepareEngine (double sampleRate, int /*maxBlock*/)
{
    // The engine does not need the maximum block size; it works on whatever count each process
    // call passes.
    engine.prepare (sampleRate);
}

void SweepProcessor::processEngine (float* left, float* right, int numSamples, const Transport& transport)
{
    // Each atomic is loaded once here, so the engine sees one consistent set of values for the
    // whole block even if the host moves a parameter meanwhile.
    vellmark::sweep::Controls controls;
    controls.mode = raw.mode->load();
    controls.cutoff = raw.cutoff->load();
    controls.resonance = raw.resonance->load();
    controls.envelope = raw.envelope->load();
    controls.sens = raw.sens->load();
    controls.sync = raw.sync->load();
    controls.rate = raw.rate->load();
    controls.depth = raw.depth->load();
    controls.shape = raw.shape->load();
    controls.drive = raw.drive->load();
    controls.mix = raw.mix->load();
    controls.output = raw.output->load();
    controls.bypass = raw.bypass->load();

    // The engine filters the buffers in place, with right as nullptr for a mono stream, and its
    // lamp level is stored in meter.
    meter.exchange (engine.process (left, right, numSamples, controls, transport));
}
