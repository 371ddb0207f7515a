#pragma once

// The audio processor of Vellmark Drums: 45 parameters, the step pattern with
// its presets and state, and the block that turns MIDI note-ons, pattern steps
// and audition requests into hits of the voice engine.

#include "drums/DrumEngine.h"
#include "drums/Sequencer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <vector>

class DrumProcessor : public juce::AudioProcessor
{
public:
    // One hit to start in the current block: MIDI, pattern steps and
    // auditions all go into one list of the sequencer's events.
    using Trig = drums::Sequencer::Event;

    static constexpr int numParameters = 45;      // five per voice, then five global ones
    static constexpr int reservedTriggers = 1024; // MIDI, a full block of steps and auditions

    static_assert (reservedTriggers > drums::Sequencer::maxStepsPerBlock * drums::numVoices + drums::numVoices);

    DrumProcessor();
    ~DrumProcessor() override;

    // "v" + voice index + control name: pid (3, "Pan") is "v3Pan".
    static juce::String pid (int voice, const char* control);

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    const juce::String getName() const override { return "Vellmark Drums"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 2.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // The pattern presets are not host programs.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Copies pattern preset `index` (limited to the list) into the grid and
    // records `index` as given. Message thread.
    void loadPatternPreset (int index);

    juce::AudioProcessorValueTreeState apvts;

    // Shared with the editor, each a single atomic value.
    std::atomic<int> playingStep { -1 };                // 0..15 while the sequencer runs, else -1
    std::atomic<int> patternIndex { 0 };                // the pattern preset last loaded
    std::atomic<float> voiceActivity[drums::numVoices] {}; // 0..1 per voice
    drums::Pattern pattern {};                          // cells 0 off, 1 on, 2 accent
    std::atomic<std::uint32_t> auditionMask { 0 };      // bit v: play voice v once

    drums::Engine engine; // audio thread only

private:
    juce::String patternText() const;

    std::atomic<float>* rawParams[numParameters] {}; // in layout order

    // Audio thread only.
    int currentStep = -1;
    std::vector<Trig> trigs;

    double sampleRate = 48000.0;

    void reserveLists();
    void sortTriggers() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumProcessor)
};
