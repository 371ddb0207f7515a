#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vellmark::test
{

// A play head that reports whatever the test puts into `position`
// (nothing at all when it is empty).
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    // A playing host at the given tempo and quarter-note position, 4/4.
    static PositionInfo playing (double bpm, double ppq, int numerator = 4, int denominator = 4)
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        info.setIsPlaying (true);
        return info;
    }
};

} // namespace vellmark::test
