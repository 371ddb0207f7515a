/*
 * Creates the drum machine's processor when the host asks for a new plugin instance.
 */
#include "drums/DrumProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DrumProcessor();
}
