#pragma once

// The audio processor of Vellmark Echo: a stereo delay pedal with four modes,
// tempo sync, hold and a bypass that lets the echoes ring out. It follows the
// pedal framework's rules (presets over the defaults, the bus rule, the state
// blob) with its own classes.

#include "echo/EchoEngine.h"
#include "pedal/Spec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

class EchoProcessor : public juce::AudioProcessor
{
public:
    EchoProcessor();
    ~EchoProcessor() override;

    const juce::String getName() const override { return "Vellmark Echo"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 12.0; }

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // "Free", "1/32", … "2 bars": the choices of "sync".
    static const juce::StringArray& syncNames();

    // The factory presets, one per program.
    static const std::vector<pedal::Preset>& presets();

    // The delay time in ms before it is limited to 5 … 2500 ms: the free time
    // for sync 0, else the note value at the tempo (kept within 20 … 400 bpm),
    // a bar taking its length from the time signature.
    static float delayTimeMs (int sync, float freeTimeMs, double bpm, int numerator, int denominator) noexcept;

    juce::AudioProcessorValueTreeState apvts;
    std::atomic<float> echoFlash { 0.0f }; // set to 1 each delay period; the editor decays it
    vellmark::echo::Engine engine;
    double flashPhase = 0.0;               // delay periods since the last flash
    int currentProgram = 0;
    juce::Array<double> tapTimes;          // the last taps in ms, for the editor's TAP button

private:
    struct RawParameters
    {
        std::atomic<float>* mode;
        std::atomic<float>* sync;
        std::atomic<float>* time;
        std::atomic<float>* feedback;
        std::atomic<float>* tone;
        std::atomic<float>* wow;
        std::atomic<float>* width;
        std::atomic<float>* mix;
        std::atomic<float>* output;
        std::atomic<float>* hold;
        std::atomic<float>* bypass;
    };

    RawParameters raw;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EchoProcessor)
};
