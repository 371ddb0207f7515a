#pragma once

// The melody as a MIDI clip: a Standard MIDI File (format 1, 960 ticks per
// quarter note, 4/4, no tempo) holding a generated pattern for a number of
// bars, rendered the way the scheduler plays it but without mutation, MIDI
// input or the host's transport.

#include "pulse/Pattern.h"
#include "pulse/Scheduler.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace pulse
{

constexpr int clipTicksPerQuarter = 960;
constexpr int clipMinBars = 1;
constexpr int clipMaxBars = 8;

// Writes the clip of `pattern` for `bars` bars (folded into 1 … 8) under the
// given playback settings. Only the root note, scale, progression, step
// length, gate, swing and velocity of `settings` are used. Returns false when
// the stream failed.
bool writeClip (juce::OutputStream& out, const Pattern& pattern, const PlaySettings& settings, int bars);

// "Pulse A Minor seed1.mid": the key of the root note (sharps written "s"),
// the scale's name without spaces and the seed.
juce::String clipFileName (const PlaySettings& settings, int seed);

} // namespace pulse
