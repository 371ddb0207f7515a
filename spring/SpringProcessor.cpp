/*
 * Wires the reverb engine into the pedal framework as a plugin. It builds the panel description,
 * the parameter layout with its ranges and display formats, and the factory presets, and hands all
 * three to the pedal::Processor base. The constructor then caches a raw atomic pointer for each
 * parameter. Once per host block, processEngine reads those atomics into a single Params value,
 * runs the engine in place on the channel buffers, and passes the engine's lamp level to the
 * meter. Parameter IDs must match across the layout, the presets and the raw lookups.
 */
#include "spring/SpringProcessor.h"

#include "pedal/ParamHelpers.h"

namespace
{
using Scale = vellui::KnobScale;

// "2.50 s" below ten seconds, "12.0 s" from ten up.
juce::String secs (float value, int)
{
    return juce::String ((double) value, value < 10.0f ? 2 : 1) + " s";
}

juce::String ms (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " ms";
}

juce::String hz (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " Hz";
}

const pedal::Spec& makeSpec()
{
    // Built once on first call; being static, the returned reference stays valid for the life of
    // the program.
    static const pedal::Spec spec {
        "VELLMARK SPRING",
        "SPRING  /  PLATE  /  HALL  /  SHIMMER REVERB",
        { { { "decay", "Decay", Scale::minMax, {}, "How long the tail rings, 0.2 to 20 seconds." },
            { "predelay", "Pre-delay", Scale::minMax, {}, "Gap before the reverb starts; keeps vocals and drums clear." },
            { "tone", "Tone", Scale::zeroToTen, {}, "Dark to bright tail." },
            { "mix", "Mix", Scale::zeroToTen, {},
              "Up to 5 adds reverb over the full dry signal; above 5 the dry fades out (10 = reverb only, for return tracks)." } } },
        { { "type", "Type", Scale::stepped, { "SPRG", "PLATE", "HALL", "SHIM" },
            "Spring, plate, hall, or shimmer (hall with an octave-up halo)." },
          { "mod", "Mod", Scale::zeroToTen, {}, "Slow chorus in the tail, against metallic ringing." },
          { "lowcut", "Low cut", Scale::minMax, {}, "Keeps the low end out of the reverb." },
          { "width", "Width", Scale::zeroToTen, {}, "Mono to extra wide." } },
        nullptr,
        "TAIL",
        { { "freeze", "FREEZE" } },
        {},
        nullptr
    };
    return spec;
}

juce::NormalisableRange<float> skewedRange (float start, float end, float centre)
{
    juce::NormalisableRange<float> range (start, end);
    // Puts the centre value at mid-travel of the knob, e.g. decay 2.5 s sits halfway between 0.2 s
    // and 20 s.
    range.setSkewForCentre (centre);
    return range;
}

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    pedal::FloatParameterAdder addFloatParameter { layout };

    // processEngine casts the choice index straight to Params::type, so this list must keep the
    // order spring 0, plate 1, hall 2, shimmer 3.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "type", 1 }, "Type",
                                                              juce::StringArray { "Spring", "Plate", "Hall", "Shimmer" }, 0));
    addFloatParameter ("decay", "Decay", skewedRange (0.2f, 20.0f, 2.5f), 2.5f, secs);
    addFloatParameter ("predelay", "Pre-delay", { 0.0f, 250.0f }, 0.0f, ms);
    addFloatParameter ("tone", "Tone", { 0.0f, 1.0f }, 0.5f, pedal::pct);
    addFloatParameter ("mod", "Modulation", { 0.0f, 1.0f }, 0.3f, pedal::pct);
    addFloatParameter ("lowcut", "Low cut", skewedRange (20.0f, 600.0f, 120.0f), 80.0f, hz);
    // 1 is normal width; values above it widen the wet side up to 1.5 times.
    addFloatParameter ("width", "Width", { 0.0f, 1.5f }, 1.0f, pedal::pct);
    addFloatParameter ("mix", "Mix", { 0.0f, 1.0f }, 0.3f, pedal::pct);
    addFloatParameter ("output", "Output", { -24.0f, 6.0f }, 0.0f, pedal::dB);
    // Booleans are read back from their atomic float as 0 or 1 and compared against 0.5 in
    // processEngine.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "freeze", 1 }, "Freeze", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}

std::vector<pedal::Preset> makePresets()
{
    // Type values are choice indices (0 spring … 3 shimmer); each preset lists only some of the
    // parameters.
    return {
        { "Surf Spring", { { "type", 0 }, { "decay", 2.5f }, { "tone", 0.75f }, { "mix", 0.4f }, { "lowcut", 150 } } },
        { "Studio Plate", { { "type", 1 }, { "decay", 1.8f }, { "predelay", 30 }, { "tone", 0.6f }, { "mix", 0.3f }, { "lowcut", 120 } } },
        { "Small Room", { { "type", 2 }, { "decay", 0.6f }, { "lowcut", 250 }, { "tone", 0.55f }, { "mix", 0.25f }, { "mod", 0.15f } } },
        { "Big Hall", { { "type", 2 }, { "decay", 4.5f }, { "predelay", 40 }, { "mod", 0.3f }, { "tone", 0.5f }, { "mix", 0.35f } } },
        { "Shimmer Up", { { "type", 3 }, { "decay", 8 }, { "tone", 0.7f }, { "mod", 0.4f }, { "mix", 0.4f }, { "lowcut", 200 }, { "width", 1.3f } } },
        { "Frozen Pad", { { "type", 2 }, { "decay", 20 }, { "tone", 0.45f }, { "mod", 0.5f }, { "mix", 0.5f }, { "width", 1.3f } } },
        { "Cave", { { "type", 2 }, { "decay", 9 }, { "tone", 0.15f }, { "lowcut", 20 }, { "mix", 0.4f }, { "predelay", 60 } } },
        { "Gated 80s", { { "type", 1 }, { "decay", 0.4f }, { "tone", 0.85f }, { "lowcut", 200 }, { "mix", 0.45f } } },
    };
}
} // namespace

// The base is constructed first, so apvts already holds the layout when these lookups run; each ID
// must exist there, because processEngine loads through every pointer.
SpringProcessor::SpringProcessor()
    : pedal::Processor (makeSpec(), makeLayout(), makePresets()),
      raw { apvts.getRawParameterValue ("type"),
            apvts.getRawParameterValue ("decay"),
            apvts.getRawParameterValue ("predelay"),
            apvts.getRawParameterValue ("tone"),
            apvts.getRawParameterValue ("mod"),
            apvts.getRawParameterValue ("lowcut"),
            apvts.getRawParameterValue ("width"),
            apvts.getRawParameterValue ("mix"),
            apvts.getRawParameterValue ("output"),
            apvts.getRawParameterValue ("freeze"),
            apvts.getRawParameterValue ("bypass") }
{
}

SpringProcessor::~SpringProcessor() = default;

void SpringProcessor::prepareEngine (double sampleRate, int maxBlock)
{
    // Resizes and clears every engine buffer, so any ringing tail is lost; the engine marks this
    // as not for the audio thread.
    engine.prepare (sampleRate, maxBlock);
}

void SpringProcessor::processEngine (float* left, float* right, int numSamples, const Transport&)
{
    // Each atomic is read once, so the whole block runs with one consistent set of values, even if
    // the host changes a parameter mid-block.
    vellmark::reverb::Params p;
    p.type = (int) raw.type->load();
    p.decay = raw.decay->load();
    p.predelay = raw.predelay->load();
    p.tone = raw.tone->load();
    p.mod = raw.mod->load();
    p.lowcut = raw.lowcut->load();
    p.width = raw.width->load();
    p.mix = raw.mix->load();
    p.output = raw.output->load();
    p.freeze = raw.freeze->load() > 0.5f;
    // Bypass only clears engaged; the engine keeps running so the tail rings out while the dry
    // signal passes.
    p.engaged = raw.bypass->load() < 0.5f;

    // Before the first prepare the engine leaves the block unchanged.
    engine.process (left, right, numSamples, p);

    // The lamp is the wet mid envelope (0 … 1) as the block's last sample left it.
    meter.exchange (engine.lamp);
}
