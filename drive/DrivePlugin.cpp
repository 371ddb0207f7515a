/*
 * Host entry point: each call returns a newly allocated DriveProcessor.
 */
#include "drive/DriveProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DriveProcessor();
}
