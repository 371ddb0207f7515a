#pragma once

// Vellmark Pulse: a generative melody sequencer. It writes silent audio and
// plays its melody as MIDI notes against the host's musical position.

#include "pulse/Generator.h"
#include "pulse/Scheduler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

class PulseProcessor : public juce::AudioProcessor
{
public:
    PulseProcessor();
    ~PulseProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The generator and playback inputs from the parameters' current values.
    // Both threads may call these.
    pulse::GenParams genParams() const;
    pulse::PlaySettings playSettings() const;

    // Sets the "seed" parameter (clamped to 1 … 9999), notifying the host.
    void setSeed (int seed);

    // Writes the melody as a MIDI clip of `bars` bars (1 … 8) into this
    // user's clip folder and returns the file; juce::File() when the clip
    // could not be written completely. Message thread.
    juce::File exportMidi (int bars) const;

    // The folder the clip folder goes into: the temporary folder unless set.
    void setClipBaseFolder (const juce::File& folder) { clipBaseFolder = folder; }

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // The scheduler as the last block left it (for tests and diagnostics).
    const pulse::Scheduler& getScheduler() const { return scheduler; }

    juce::AudioProcessorValueTreeState apvts;

    // Published by the audio thread for the display.
    std::atomic<int> uiStep { -1 };      // step last reached, −1 when not playing
    std::atomic<int> uiChord { 0 };      // bar of the progression 0 … 3
    std::atomic<bool> uiPlaying { false };
    juce::SpinLock uiLock;               // guards uiPattern; the audio thread only tries it
    pulse::Pattern uiPattern;            // copy of the playing pattern

private:
    struct RawParameters
    {
        std::atomic<float>* key;
        std::atomic<float>* scale;
        std::atomic<float>* octave;
        std::atomic<float>* range;
        std::atomic<float>* progression;
        std::atomic<float>* steps;
        std::atomic<float>* rate;
        std::atomic<float>* gate;
        std::atomic<float>* swing;
        std::atomic<float>* velocity;
        std::atomic<float>* density;
        std::atomic<float>* contour;
        std::atomic<float>* repetition;
        std::atomic<float>* octaveJump;
        std::atomic<float>* ties;
        std::atomic<float>* slide;
        std::atomic<float>* accent;
        std::atomic<float>* mutate;
        std::atomic<float>* seed;
        std::atomic<float>* follow;
    };

    static RawParameters findRawParameters (juce::AudioProcessorValueTreeState&);

    const RawParameters raw;

    double sampleRate = 48000.0;
    pulse::Scheduler scheduler;
    pulse::GenParams lastGen;            // generator inputs of the current pattern
    std::vector<pulse::MidiEvent> events; // outgoing note events of the current block
    std::vector<int> heldNotes;          // held input notes, most recent last, each once

    // Set when the device stops; the next block ends every sounding note.
    std::atomic<bool> endNotesOnNextBlock { false };

    juce::File clipBaseFolder { juce::File::getSpecialLocation (juce::File::tempDirectory) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulseProcessor)
};
