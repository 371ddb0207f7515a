/*
 * Gives JUCE's plugin wrapper a new SweepProcessor for each plugin instance.
 */
#include "sweep/SweepProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SweepProcessor();
}
