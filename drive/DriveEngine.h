#pragma once

// The signal path of the drive pedal: keeps the lows below the Low keep
// frequency clean, drives the rest into a four-times oversampled shaper, then
// removes DC, tilts the tone, low-passes, adds the lows back, gates, matches
// loudness to the input, sets the level and blends with the dry input. Dry
// input and lows are delayed by the oversampler's latency so that everything
// lines up.

#include "drive/DriveShaper.h"
#include "pedal/Line.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace vellmark::drive
{

// The control values of one block, plain as the parameters hold them.
struct Settings
{
    int mode = overdrive;
    float drive = 18.0f;       // dB of input gain
    float tone = 0.5f;         // 0 dark … 1 bright
    float bias = 0.0f;
    float lowkeep = 0.0f;      // Hz; below 20 the split is off
    float bits = 8.0f;
    float crushRate = 12000.0f; // Hz
    float gate = 0.0f;         // 0 off … 1 (threshold -80 … -30 dB)
    float level = 0.0f;        // dB
    float mix = 1.0f;
    bool autoLevel = true;
    bool engaged = true;       // false while bypassed
};

class Engine
{
public:
    Engine();
    ~Engine();

    // Sizes every buffer and the oversampler for blocks of up to `maxBlock`
    // samples (at least 1) and clears all states. Not for the audio thread.
    void prepare (double sampleRate, int maxBlock);

    // Processes a block in place; `right` is nullptr for a mono stream.
    // Blocks longer than the prepared size are processed in chunks. Leaves
    // the audio untouched until prepared.
    void process (float* left, float* right, int numSamples, const Settings& settings) noexcept;

    // The oversampler's latency in base-rate samples, by which the dry and
    // low paths are delayed.
    int getLatency() const noexcept { return latency; }

    // The lamp level 0..1: the left channel's distorted signal before level,
    // auto level and mix, times the gate gain.
    float getLamp() const noexcept { return lamp; }

    float getGateGain() const noexcept { return gateGain; }
    float getAutoGain() const noexcept { return autoGain; }

    // The oversampler with this engine's filter settings: two 2x stages of
    // half-band equiripple FIR filters at their highest quality, integer
    // latency.
    static std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler();

private:
    struct BlockConstants;

    void processChunk (float* left, float* right, int n, const BlockConstants& c) noexcept;
    void inputStage (float* const* channels, int numChannels, int n, const BlockConstants& c) noexcept;
    void shapeStage (juce::dsp::AudioBlock<float>& oversampled, int numChannels, const BlockConstants& c) noexcept;
    template <int numChannels>
    void outputStage (float* const* channels, int n, const BlockConstants& c) noexcept;

    float sampleRate = 48000.0f;
    float oversampledRate = 192000.0f;
    int latency = 0;

    pedal::Line dryLine[2], lowLine[2];
    std::vector<float> dryBuffer[2], lowBuffer[2];
    std::vector<float> spareRight; // the oversampler's right input for a mono stream

    float splitState[2][2] {};
    float dcState[2] {};
    float tiltState[2] {};
    float lowpassState[2] {};
    Crusher crusher;
    float gateEnvelope = 0.0f;
    float gateGain = 1.0f;
    float dryPower = 0.0001f;
    float wetPower = 0.0001f;
    float autoGain = 1.0f;
    float lamp = 0.0f;

    bool snapDrive = true;
    bool snapOutput = true;
    float driveGain = 1.0f;
    float levelGain = 1.0f;
    float mixAmount = 1.0f;
    float engaged = 1.0f;
    float autoAmount = 1.0f;

    // Coefficients that depend on the sample rate alone, set in prepare.
    float dcCoefficient = 0.0f;       // 12 Hz
    float tiltCoefficient = 0.0f;     // 800 Hz
    float envelopeCoefficient = 0.0f; // 5 ms: gate envelope
    float lampCoefficient = 0.0f;     // 0.2 × the 5 ms coefficient
    float gateOpenCoefficient = 0.0f;  // 1 ms
    float gateCloseCoefficient = 0.0f; // 80 ms
    float powerCoefficient = 0.0f;    // 300 ms: loudness averages
    float autoCoefficient = 0.0f;     // 4 × the 300 ms coefficient
    float smoothCoefficient = 0.0f;   // 20 ms: drive and output smoothers

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    int maxBlock = 512;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace vellmark::drive
