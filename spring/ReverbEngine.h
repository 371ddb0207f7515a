#pragma once

// The reverb engine of Vellmark Spring: an input stage (input gain, pre-delay,
// low cut), one of two reverb models (a dispersive spring pair, or an
// eight-line feedback network for plate, hall and shimmer) and an output
// stage (width, dry/wet mix with bypass ring-out, output level, lamp).
//
// Plain DSP state: every buffer is sized in prepare(); process() and run()
// never allocate.

#include "pedal/Line.h"

#include <vector>

namespace vellmark::reverb
{

// The parameters of one block, as plain values.
struct Params
{
    int type = 0;           // 0 spring, 1 plate, 2 hall, 3 shimmer
    float decay = 2.5f;     // seconds
    float predelay = 0.0f;  // milliseconds
    float tone = 0.5f;      // 0 dark … 1 bright
    float mod = 0.3f;       // modulation depth 0 … 1
    float lowcut = 80.0f;   // Hz
    float width = 1.0f;     // wet stereo width 0 … 1.5
    float mix = 0.3f;       // dry/wet 0 … 1
    float output = 0.0f;    // dB
    bool freeze = false;
    bool engaged = true;    // false while bypassed
};

// One spring: a chain of first-order allpasses into a delay line with a
// modulated main tap, a fixed early tap, two tone filters and a limited loop.
struct SpringChannel
{
    static constexpr int numStages = 48;

    pedal::Line line;
    float allpass[numStages] {};
    float toneState[2] {}; // [0] loop filter, [1] output filter
    float highpass = 0.0f; // state of the input high-pass
    float delay = 1000.0f; // main tap distance in samples
    float feedback = 0.0f; // loop sample added to the next input

    // Silences the spring (line contents and every filter state).
    void clear() noexcept;
};

class Engine
{
public:
    static constexpr int numLines = 8;
    static constexpr int numDiffuserStages = 4;

    // Modulation rates of the eight network lines, Hz.
    static constexpr float kModHz[numLines] = { 0.31f, 0.43f, 0.57f, 0.67f, 0.79f, 0.89f, 1.03f, 1.13f };

    // Sizes and clears every buffer. Not for the audio thread. The modulation
    // phases, the shimmer write position and phase, the spring phase and the
    // lamp carry on; the next run starts the smoothed values at their targets.
    void prepare (double sampleRate, int maxBlock);

    // Processes a block of any length in place, in chunks of chunkSize()
    // samples with the same parameters (`right` null for a mono output).
    // Before the first prepare() the block is left unchanged.
    void process (float* left, float* right, int numSamples, const Params& params) noexcept;

    // Processes at most chunkSize() samples in place.
    void run (float* left, float* right, int numSamples, const Params& params) noexcept;

    // Samples per run: the length of the working buffers, 0 until prepared.
    int chunkSize() const noexcept { return (int) work[0].size(); }

    // --- state -----------------------------------------------------------

    float sampleRate = 48000.0f;

    pedal::Line preDelay[2];                          // left, right
    pedal::Line lines[numLines];                      // network lines
    pedal::Line diffusers[2][numDiffuserStages];      // channel, stage
    float damping[numLines] {};
    float lowCutState[2][2] {};                       // stage, channel
    float lfoPhase[numLines] { 0.0f, 0.13f, 0.27f, 0.41f, 0.55f, 0.66f, 0.79f, 0.91f };

    std::vector<float> shimmerBuffer;                 // power-of-two length
    int shimmerWrite = 0;
    float shimmerPhase = 0.0f;
    float shimmerOut = 0.0f;
    float shimmerHighpass = 0.0f;

    float springPhase = 0.0f;
    SpringChannel springs[2];                         // left, right

    std::vector<float> work[2];                       // working buffers: the chunk size
    std::vector<float> springInput[2];                // the spring model's input, per chunk

    // Smoothed values.
    bool snap = true;                                 // next run starts at the targets
    float inputGain = 1.0f;
    float freezeAmount = 0.0f;
    float outputGain = 1.0f;
    float mixAmount = 0.3f;
    float widthAmount = 1.0f;
    float engaged = 1.0f;
    float preDelaySamples = 1.0f;

    float lamp = 0.0f;                                // envelope of the wet mid, 0 … 1

    // Scratch for one chunk of the network: the eight read distances of every
    // sample, and the freeze amount each sample sees.
    std::vector<float> modulation;
    std::vector<float> freezeTrack;

    // The shimmer's head phases and weights for one chunk: four rows of the
    // chunk size (first head's phase, second's, first's weight, second's).
    std::vector<float> shimmerTrack;

private:
    // Targets and coefficients shared by both models for one run.
    struct Block
    {
        float inputTarget, freezeTarget, outputTarget, mixTarget, widthTarget, engagedTarget, preDelayTarget;
        float k20, k100, kLowCut, kLamp;
        float decay;
    };

    // The network's values for one run.
    struct NetworkBlock
    {
        float gain[numLines];
        float base[numLines];
        float phaseStep[numLines];
        float depth;
        float kDamp;
        float g;
        float kShimmer;
        float windowStep;
        float window;
        bool shimmer;
    };

    Block makeBlock (const Params& p) const noexcept;
    NetworkBlock makeNetworkBlock (const Params& p, float decay) const noexcept;

    void inputSample (float inLeft, float inRight, const Block& b, float& xL, float& xR) noexcept;
    void outputSample (float* left, float* right, int i, float wL, float wR, const Block& b) noexcept;

    void runSpring (float* left, float* right, int n, const Params& p, const Block& b) noexcept;
    void runNetwork (float* left, float* right, int n, const Block& b, const NetworkBlock& nb) noexcept;
    void modulate (float* distance, const NetworkBlock& nb) noexcept;
    // Takes the low-cut input pair and leaves the wet pair in its place.
    void networkSample (float& xL, float& xR, const float* distance, float frozen, const NetworkBlock& nb) noexcept;
    void windShimmer (int n, const NetworkBlock& nb) noexcept;
    float shimmerSample (float mid, int i, const NetworkBlock& nb) noexcept;
};

} // namespace vellmark::reverb
