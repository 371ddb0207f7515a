#pragma once

// Small helpers for driving the delay in tests: setting parameters by plain
// value and running whole signals through the processor block by block.

#include "echo/EchoProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vellmark::test
{

inline void setPlain (EchoProcessor& echo, const char* id, float value)
{
    auto* parameter = echo.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline void setPlain (EchoProcessor& echo, std::initializer_list<std::pair<const char*, float>> values)
{
    for (auto& [id, value] : values)
        setPlain (echo, id, value);
}

inline float plainOf (EchoProcessor& echo, const char* id) { return echo.apvts.getRawParameterValue (id)->load(); }

// A signal with one channel per vector; all channels have the same length.
using Signal = std::vector<std::vector<float>>;

inline Signal silence (int channels, int length) { return Signal ((size_t) channels, std::vector<float> ((size_t) length, 0.0f)); }

// Runs `input` through the processor in blocks of the given sizes (cycled),
// and returns the output. The buffer has as many channels as the signal.
inline Signal render (EchoProcessor& echo, Signal input, std::vector<int> blockSizes = { 512 })
{
    const auto channels = (int) input.size();
    const auto length = (int) input[0].size();
    auto maxBlock = *std::max_element (blockSizes.begin(), blockSizes.end());
    juce::AudioBuffer<float> buffer (channels, std::max (1, maxBlock));
    juce::MidiBuffer midi;

    size_t which = 0;
    for (int start = 0; start < length;)
    {
        const auto n = std::min (blockSizes[which++ % blockSizes.size()], length - start);
        buffer.setSize (channels, n, false, false, true);

        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, input[(size_t) c].data() + start, n);

        echo.processBlock (buffer, midi);

        for (int c = 0; c < channels; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, input[(size_t) c].begin() + start);

        start += n;
    }

    return input;
}

inline int peakIndex (const std::vector<float>& x, int from = 0, int to = -1)
{
    if (to < 0)
        to = (int) x.size();

    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (x[(size_t) i]) > std::abs (x[(size_t) best]))
            best = i;
    return best;
}

inline float peakIn (const std::vector<float>& x, int from, int to)
{
    from = std::max (0, from);
    to = std::min ((int) x.size(), to);
    float peak = 0.0f;
    for (int i = from; i < to; ++i)
        peak = std::max (peak, std::abs (x[(size_t) i]));
    return peak;
}

inline juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

} // namespace vellmark::test
