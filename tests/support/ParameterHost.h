/*
 * The parameters live in one AudioProcessorValueTreeState built from the given layout with no undo
 * manager; set and plain reach them by parameter id, and every other processor override does
 * nothing or returns a fixed value.
 */
#pragma once

// A bare processor that only holds a parameter state, for binding controls
// and checking parameters in tests.

#include <juce_audio_processors/juce_audio_processors.h>

namespace vellmark::test
{

class ParameterHost : public juce::AudioProcessor
{
public:
    explicit ParameterHost (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "TEST", std::move (layout))
    {
    }

    // Moves a parameter as a preset would, in plain units.
    void set (const juce::String& id, float plainValue)
    {
        // The id must name a parameter in the layout, or p is null.
        auto* p = state.getParameter (id);
        // Converted to the parameter's normalised range first, so attached controls and listeners
        // hear the change as from the host.
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    // Reads the plain value the state keeps, not the normalised one.
    float plain (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Public so tests can attach controls to it directly.
    juce::AudioProcessorValueTreeState state;
};

} // namespace vellmark::test
