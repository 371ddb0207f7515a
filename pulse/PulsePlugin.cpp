#include "pulse/PulseProcessor.h"

// JUCE's plugin wrappers call this factory to create each processor instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PulseProcessor();
}
