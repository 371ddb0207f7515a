/*
 * Copies tempo, position, time signature and playing flag from the play head into a HostPosition;
 * with no play head or no position, every field keeps its default.
 */
#include "pedal/HostPosition.h"

#include <cmath>

namespace pedal
{

HostPosition readHostPosition (juce::AudioPlayHead* playHead)
{
    HostPosition h;

    if (playHead == nullptr)
        return h;

    const auto position = playHead->getPosition();

    if (! position.hasValue())
        return h;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
        h.bpm = *bpm;

    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
        h.ppq = *ppq;

    if (const auto signature = position->getTimeSignature(); signature.hasValue())
        h.signature = *signature;

    h.playing = position->getIsPlaying();
    return h;
}

} // namespace pedal
