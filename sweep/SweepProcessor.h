#pragma once

// Vellmark Sweep: a resonant filter pedal whose cutoff is moved by an
// envelope follower and an LFO that runs free or follows the song tempo.

#include "pedal/Pedal.h"
#include "sweep/SweepEngine.h"

#include <atomic>

class SweepProcessor : public pedal::Processor
{
public:
    SweepProcessor();
    ~SweepProcessor() override;

    const juce::String getName() const override { return "Vellmark Sweep"; }
    double getTailLengthSeconds() const override { return 0.1; }

protected:
    void prepareEngine (double sampleRate, int maxBlock) override;
    void processEngine (float* left, float* right, int numSamples, const Transport& transport) override;

private:
    // The parameters' raw values, read once per block.
    struct RawParameters
    {
        std::atomic<float>* mode;
        std::atomic<float>* cutoff;
        std::atomic<float>* resonance;
        std::atomic<float>* envelope;
        std::atomic<float>* sens;
        std::atomic<float>* sync;
        std::atomic<float>* rate;
        std::atomic<float>* depth;
        std::atomic<float>* shape;
        std::atomic<float>* drive;
        std::atomic<float>* mix;
        std::atomic<float>* output;
        std::atomic<float>* bypass;
    };

    RawParameters raw;
    vellmark::sweep::SweepEngine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SweepProcessor)
};
