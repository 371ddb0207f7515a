#pragma once

// The processor of Vellmark Spring: a stereo reverb pedal with spring,
// plate, hall and shimmer types, pre-delay, decay, tone, modulation, low cut,
// width, mix, output level, freeze and bypass, on the pedal framework.

#include "pedal/Pedal.h"
#include "spring/ReverbEngine.h"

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
    vellmark::reverb::Engine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpringProcessor)
};
