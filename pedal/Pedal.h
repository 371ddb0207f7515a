#pragma once

// The pedal processor: everything the effect pedals have in common. A pedal
// supplies its description, parameter layout and presets, and its engine
// through prepareEngine and processEngine.

#include "pedal/Spec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace pedal
{

class Processor : public juce::AudioProcessor
{
public:
    // The host's musical position for one block, as the engine receives it.
    struct Transport
    {
        double bpm = 120.0;   // within 20 … 400 when the host reports a tempo
        int numerator = 4;    // at least 1
        int denominator = 4;  // at least 1
        bool playing = false; // only with a position in quarter notes
        double ppq = 0.0;     // block start in quarter notes
    };

    Processor (const Spec& spec,
               juce::AudioProcessorValueTreeState::ParameterLayout layout,
               std::vector<Preset> presets);
    ~Processor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The transport record for a block: defaults where the play head reports
    // nothing, or reports a tempo or position that is not a finite number.
    static Transport makeTransport (juce::AudioPlayHead* playHead);

    juce::AudioProcessorValueTreeState apvts;
    const Spec& spec;
    std::atomic<float> meter { 0.0f }; // lamp level 0..1, left by the engine every block

    const std::vector<Preset>& getPresets() const noexcept { return presets; }

protected:
    // Sets up the engine when the device starts.
    virtual void prepareEngine (double sampleRate, int maxBlock) = 0;

    // Processes one block in place (`right` is nullptr for a mono output) and
    // ends by storing the lamp level into `meter` with an atomic exchange.
    virtual void processEngine (float* left, float* right, int numSamples, const Transport& transport) = 0;

private:
    std::vector<Preset> presets;
    int currentProgram = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};

} // namespace pedal
