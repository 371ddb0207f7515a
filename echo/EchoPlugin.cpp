#include "echo/EchoProcessor.h"

// The program's one entry point: JUCE's stand-alone holder makes its
// processor here, at start and whenever the unit is reset.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new EchoProcessor();
}
