/*
 * Declares a test pedal whose description, layout and presets are built by free functions, so the
 * editor's tests can pass their own in their place. The default spec has four controls; the layout
 * matches them and optionally adds a bypass; the second preset names an ID with no parameter.
 * ProbePedal stores the arguments of prepareEngine and processEngine in public fields that tests
 * read after driving the processor.
 */
#pragma once

// A pedal for testing the framework: it records what its engine receives and
// leaves the audio alone.

#include "pedal/ParamHelpers.h"
#include "pedal/Pedal.h"

#include <vector>

namespace vellmark::test
{

inline const pedal::Spec& probeSpec()
{
    // A function-local static, so every call returns the same object; tests compare its address
    // with the processor's spec.
    static const pedal::Spec spec {
        "PROBE", "test pedal",
        { { { "gain", "Gain", vellui::KnobScale::zeroToTen, {}, nullptr },
            { "mode", "Mode", vellui::KnobScale::stepped, { "A", "B", "C" }, nullptr },
            { "tone", "Tone", vellui::KnobScale::bipolar, {}, nullptr },
            { "level", "Level", vellui::KnobScale::minMax, {}, nullptr } } },
        {},
        "mode", "MODE", {}, {}, nullptr
    };
    return spec;
}

// Passing false leaves out the bypass parameter for tests of a pedal without one.
inline juce::AudioProcessorValueTreeState::ParameterLayout probeLayout (bool withBypass = true)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    pedal::FloatParameterAdder addFloatParameter { layout };

    addFloatParameter ("gain", "Gain", { 0.0f, 1.0f }, 0.5f, pedal::pct);
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                              juce::StringArray { "A", "B", "C" }, 0));
    addFloatParameter ("tone", "Tone", { -1.0f, 1.0f }, 0.0f, pedal::bip);
    addFloatParameter ("level", "Level", { -24.0f, 12.0f }, 0.0f, pedal::dB);
    if (withBypass)
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}

// The first preset leaves mode and level out, and the second leaves gain and tone out, so applying
// either shows which values return to defaults.
inline std::vector<pedal::Preset> probePresets()
{
    return { { "First", { { "gain", 0.8f }, { "tone", -0.5f } } },
             { "Second", { { "mode", 2.0f }, { "nosuch", 1.0f }, { "level", 6.0f } } } };
}

class ProbePedal : public pedal::Processor
{
public:
    ProbePedal() : ProbePedal (probeSpec(), probeLayout(), probePresets()) {}

    // Any description, layout and presets, for the editor's edge cases.
    ProbePedal (const pedal::Spec& spec,
                juce::AudioProcessorValueTreeState::ParameterLayout layout,
                std::vector<pedal::Preset> presets)
        : pedal::Processor (spec, std::move (layout), std::move (presets))
    {
    }

    const juce::String getName() const override { return "Probe"; }
    double getTailLengthSeconds() const override { return 0.0; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        // Setting acceptAnyLayout lets tests install layouts the base class refuses, such as a
        // disabled input.
        return acceptAnyLayout || pedal::Processor::isBusesLayoutSupported (layouts);
    }

    bool acceptAnyLayout = false;

    // What the engine saw on its last call.
    int engineCalls = 0;
    int lastNumSamples = -1;
    bool lastRightWasNull = false;
    std::vector<float> lastLeft, lastRight;
    Transport lastTransport;
    double preparedRate = 0.0;
    int preparedBlock = 0;

protected:
    void prepareEngine (double sampleRate, int maxBlock) override
    {
        preparedRate = sampleRate;
        preparedBlock = maxBlock;
        // Reserving the largest block lets processEngine's assign calls fill these vectors without
        // allocating within that block size.
        lastLeft.reserve ((size_t) maxBlock);
        lastRight.reserve ((size_t) maxBlock);
    }

    void processEngine (float* left, float* right, int numSamples, const Transport& transport) override
    {
        ++engineCalls;
        lastNumSamples = numSamples;
        // When there is no right channel, lastRight is emptied, so tests compare it with an empty
        // vector.
        lastRightWasNull = right == nullptr;
        lastLeft.assign (left, left + numSamples);
        if (right != nullptr)
            lastRight.assign (right, right + numSamples);
        else
            lastRight.clear();
        lastTransport = transport;
        // Sets a value tests can read back, showing the engine ran.
        meter.exchange (0.25f);
    }
};

} // namespace vellmark::test
