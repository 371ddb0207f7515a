#pragma once

// Real-time factor of an engine: seconds of stereo audio processed per second
// of CPU time, reported by Google Benchmark as the counter "xRT".

#include <functional>
#include <string>
#include <vector>

namespace vellbench
{

// Processes one block of stereo audio in place.
using BlockFn = std::function<void (float* left, float* right, int numSamples)>;

// Prepares an engine for a sample rate and block size and returns its block
// function. Called once per benchmark run, outside the timed loop.
using EngineFactory = std::function<BlockFn (double sampleRate, int blockSize)>;

// Registers "<name>/<rate>/<block>" for every rate and block size. Each timed
// block gets a fresh copy of loud stereo noise (-6 dBFS peak) as input.
void registerRealTimeFactor (const std::string& name,
                             EngineFactory factory,
                             std::vector<double> sampleRates = { 44100.0, 48000.0, 192000.0 },
                             std::vector<int> blockSizes = { 32, 512, 4096 });

} // namespace vellbench
