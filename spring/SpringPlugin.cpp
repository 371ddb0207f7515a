/*
 * Supplies the JUCE plugin wrapper with a newly created SpringProcessor.
 */
#include "spring/SpringProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SpringProcessor();
}
