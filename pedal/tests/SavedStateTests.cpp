// States the six programs save load again value for value: every preset,
// parameters at random, a drum pattern of the user's own, a sequencer seed.

#include "pedal/tests/SixPrograms.h"

#include <gtest/gtest.h>

using namespace vellmark::test;

namespace
{
float plainValueOf (juce::AudioProcessorParameter* parameter)
{
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
    return ranged->convertFrom0to1 (ranged->getValue());
}
} // namespace

TEST (SavedStates, LoadValueForValueAndSaveTheSameBytes)
{
    juce::Random random (2103);

    for (const auto& program : sixPrograms())
    {
        for (const auto& [name, source, blob] : savedStatesOf (program, random))
        {
            SCOPED_TRACE (juce::String (program.name) + ", " + name);
            auto loaded = program.make();
            load (*loaded, blob);

            EXPECT_EQ (loaded->getCurrentProgram(), source->getCurrentProgram());
            ASSERT_EQ (loaded->getParameters().size(), source->getParameters().size());

            for (int i = 0; i < source->getParameters().size(); ++i)
            {
                SCOPED_TRACE (dynamic_cast<juce::RangedAudioParameter*> (source->getParameters()[i])->paramID);
                EXPECT_FLOAT_EQ (plainValueOf (loaded->getParameters()[i]), plainValueOf (source->getParameters()[i]));
            }

            // The rest (a drum pattern and its preset index) is in the bytes.
            EXPECT_EQ (stateOf (*loaded), blob);
        }
    }
}
