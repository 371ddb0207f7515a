#pragma once

// Vellmark Drive: a distortion pedal with four characters (tape, overdrive,
// fuzz, bit-crush), four times oversampled.

#include "drive/DriveEngine.h"
#include "pedal/Pedal.h"

#include <atomic>

class DriveProcessor : public pedal::Processor
{
public:
    DriveProcessor();
    ~DriveProcessor() override;

    const juce::String getName() const override { return "Vellmark Drive"; }
    double getTailLengthSeconds() const override { return 0.05; }

protected:
    void prepareEngine (double sampleRate, int maxBlock) override;
    void processEngine (float* left, float* right, int numSamples, const Transport&) override;

private:
    vellmark::drive::Settings readSettings() const noexcept;

    vellmark::drive::Engine engine;

    // The parameters' raw values, read once per block on the audio thread.
    struct RawValues
    {
        std::atomic<float>* mode;
        std::atomic<float>* drive;
        std::atomic<float>* tone;
        std::atomic<float>* bias;
        std::atomic<float>* lowkeep;
        std::atomic<float>* bits;
        std::atomic<float>* crushRate;
        std::atomic<float>* gate;
        std::atomic<float>* level;
        std::atomic<float>* mix;
        std::atomic<float>* autoLevel;
        std::atomic<float>* bypass;
    };

    RawValues raw;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveProcessor)
};
