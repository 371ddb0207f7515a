#pragma once

// The signal path of the sweep filter: an envelope follower and an LFO (free
// or locked to the song) move the cutoff of a four-pole ladder low-pass or a
// state-variable band-pass / high-pass, with a saturator in front, a dry/wet
// blend, an output level and a smoothed bypass.

#include "pedal/Pedal.h"

#include <array>
#include <cstdint>

namespace vellmark::sweep
{

// Length of one LFO cycle for each entry of the "sync" choice, in quarter
// notes; a negative value counts bars of the current time signature; 0 is
// free running at the Rate knob's speed.
constexpr std::array<double, 13> kSyncBeats { 0.0,  -4.0, -2.0, -1.0,       2.0, 1.5,       1.0,
                                              2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0 };

// The raw values of the pedal's parameters for one block (choices as their
// index). The defaults are those of the parameter layout.
struct Controls
{
    float mode = 0.0f;      // 0 ladder low-pass, 1 band-pass, 2 high-pass
    float cutoff = 800.0f;  // Hz
    float resonance = 0.3f; // 0..1
    float envelope = 0.0f;  // -1..1
    float sens = 0.5f;      // envelope speed 0..1
    float sync = 0.0f;      // index into kSyncBeats
    float rate = 0.5f;      // free LFO speed, Hz
    float depth = 0.0f;     // 0..1
    float shape = 0.0f;     // 0 sine, 1 triangle, 2 square, 3 random
    float drive = 0.1f;     // 0..1
    float mix = 1.0f;       // 0..1
    float output = 0.0f;    // dB
    float bypass = 0.0f;    // 1 bypassed
};

class SweepEngine
{
public:
    using Transport = pedal::Processor::Transport;

    // Resets the filters, the envelope and the random glide for a new device
    // start. The LFO keeps its phase, and the next block starts the smoothed
    // controls at their targets.
    void prepare (double newSampleRate);

    // Processes one block in place (`right` is nullptr for a mono stream) and
    // returns the lamp level: 0.5 plus the cutoff modulation in octaves / 8.
    float process (float* left, float* right, int numSamples, const Controls& controls, const Transport& transport);

    // LFO speed in Hz and, while the host plays a synced tempo, the phase
    // (0 .. below 1) the LFO locks to; negative when there is none.
    struct LfoTiming
    {
        double speed = 0.0;
        double lockTarget = -1.0;
    };
    static LfoTiming lfoTiming (const Controls& controls, const Transport& transport);

    double phase() const noexcept { return lfoPhase; }

private:
    float sampleRate = 48000.0f;
    float ladderState[2][4] {};
    float svfState[2][2] {};
    std::uint32_t randomState = 2654435769u;
    double lfoPhase = 0.0;
    float envelopeLevel = 0.0f;
    float squareLevel = 0.0f;
    float randomLevel = 0.0f;
    float randomTarget = 0.0f;
    float lamp = 0.5f;
    bool snap = true;
    float cutoffOctaves = 10.0f;
    float resonanceAmount = 0.3f;
    float driveAmount = 0.1f;
    float mixAmount = 1.0f;
    float outputGain = 1.0f;
    float engaged = 1.0f;
    float modulation = 0.0f;

    void nextRandomStep() noexcept;
    float lfoValue (int shape) noexcept;

    template <int Mode>
    void run (float* left, float* right, int numSamples, int shape, float envelopeAmount, float depth,
              double phaseStep, const float (&targets)[6], const float (&coefficients)[4]) noexcept;
};

} // namespace vellmark::sweep
