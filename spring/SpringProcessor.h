#pragma once

// The processor of Vellmark Spring: a stereo reverb pedal with spring,
// plate, hall and shimmer types, pre-delay, decay, tone, modulation, low cut,
// width, mix, output level, freeze and bypass, on the pedal framework.

#include "pedal/Pedal.h"
#include "spring/ReverbEngine.h"

#include <atomic>

class SpringProcessor : public pedal::Processor
{
public:
    SpringProcessor();
    ~SpringProcessor() override;

    const juce::String getName() const override { return "Vellmark Spring"; }
    double getTailLengthSeconds() const override { return 20.0; }

protected:
    void prepareEngine (double sampleRate, int maxBlock) override;
    void processEngine (float* left, float* right, int numSamples, const Transport& transport) override;

private:
    // The parameters' raw values, read once per block.
    struct RawParameters
    {
        std::atomic<float>* type;
        std::atomic<float>* decay;
        std::atomic<float>* predelay;
        std::atomic<float>* tone;
        std::atomic<float>* mod;
        std::atomic<float>* lowcut;
        std::atomic<float>* width;
        std::atomic<float>* mix;
        std::atomic<float>* output;
        std::atomic<float>* freeze;
        std::atomic<float>* bypass;
    };

    RawParameters raw;
    vellmark::reverb::Engine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpringProcessor)
};
