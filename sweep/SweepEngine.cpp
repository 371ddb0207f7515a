/*
 * A stereo filter-sweep effect. Each call to process turns the raw controls into six clamped
 * targets and an LFO rate, then run<Mode> filters every sample through a four-pole ladder (mode 0)
 * or a state-variable band-pass (mode 1) or high-pass (other modes). The cutoff moves in octaves,
 * driven by an envelope follower and an LFO. Smoothed controls, the LFO phase, modulation, the
 * envelope and the filter states persist across blocks. prepare clears the filters and sets snap,
 * so the first process call jumps straight to its targets. The returned lamp follows the
 * modulation.
 */
#include "sweep/SweepEngine.h"

#include "pedal/MixLaw.h"
#include "pedal/OnePole.h"

#include <algorithm>
#include <cmath>

namespace vellmark::sweep
{
namespace
{
constexpr float pi = 3.14159265358979323846f;
// The bounds that lfoTiming clamps every LFO speed into, free or synced.
constexpr double lowestSpeed = 0.01, highestSpeed = 40.0; // Hz

// A choice index from a raw parameter value: truncated, held within lo..hi.
int indexOf (float raw, int lo, int hi)
{
    // The negated test also sends NaN to lo. Examples: indexOf(2.7, 0, 5) gives 2, and
    // indexOf(-0.3, 0, 5) gives 0.
    if (! (raw > (float) lo))
        return lo;
    if (raw >= (float) hi)
        return hi;
    return (int) raw;
}

// Soft clipper: a rational tanh-like curve that reaches ±1 at ±3.
inline float saturate (float v) noexcept
{
    if (v > 3.0f)
        return 1.0f;
    if (v < -3.0f)
        return -1.0f;
    const auto v2 = v * v;
    // Continuous with the clamps: at v = 3, 3·36/108 = 1; near zero the slope is 1, so small
    // signals pass unchanged.
    return v * (27.0f + v2) / (27.0f + 9.0f * v2);
}

// tan (x) for 0 <= x <= 0.45 pi, the range of the filters' prewarped cutoff:
// the [7/6] Pade approximant, within 4e-9 of tan there (below float
// resolution) and several times cheaper than the library's tanf.
inline float prewarp (float x) noexcept
{
    // The polynomial is evaluated in double and rounded to float once, at the end.
    const auto d = (double) x;
    const auto x2 = d * d;
    const auto numerator = d * (135135.0 + x2 * (-17325.0 + x2 * (378.0 - x2)));
    const auto denominator = 135135.0 + x2 * (-62370.0 + x2 * (3150.0 - 28.0 * x2));
    return (float) (numerator / denominator);
}

// Per-sample filter coefficients shared by both channels.
struct Ladder
{
    // Coefficients from the prewarped g; the same object drives both channels, each with its own
    // four states.
    float G, G2, G3, feedback, stateScale, inputScale, makeup, gin;

    Ladder (float g, float resonance, float inputGain) noexcept
    {
        // The trapezoidal one-pole gain G = g/(1+g); its powers weight each stage's state in the
        // feedback solve.
        stateScale = 1.0f / (1.0f + g);
        G = g * stateScale;
        G2 = G * G;
        G3 = G2 * G;
        feedback = 4.2f * resonance;
        // Solves the zero-delay loop: the input is divided by 1 + feedback·G⁴, the loop gain of
        // four stages.
        inputScale = 1.0f / (1.0f + feedback * G2 * G2);
        // Restores the passband level lost to feedback and divides out the drive gain, so drive
        // changes the saturation rather than the level.
        makeup = (1.0f + 0.5f * feedback) / inputGain;
        gin = inputGain;
    }

    // Zero-delay-feedback four-pole ladder: the feedback is solved for the
    // current sample, the saturator sits at the first stage's input.
    float process (float input, float (&s)[4]) const noexcept
    {
        // What the fourth stage would output from its stored states alone, with zero input; with
        // inputScale it gives this sample's feedback.
        const auto S = (G3 * s[0] + G2 * s[1] + G * s[2] + s[3]) * stateScale;
        auto w = saturate ((gin * input - feedback * S) * inputScale);

        // Each stage is a trapezoidal one-pole: v = (w − s)·G, the output is v + s, the state
        // becomes output + v, and the output feeds the next stage.
        for (auto& sj : s)
        {
            const auto v = (w - sj) * G;
            const auto out = v + sj;
            sj = out + v;
            w = out;
        }

        return w * makeup;
    }
};

struct StateVariable
{
    float k, a1, a2, a3, gin, invGin;

    StateVariable (float g, float resonance, float inputGain) noexcept
    {
        // Damping runs from 2 at resonance 0 down to 0.06 at resonance 1, never reaching zero.
        k = 2.0f - 1.94f * resonance;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
        gin = inputGain;
        invGin = 1.0f / inputGain;
    }

    template <bool bandPass>
    float process (float input, float (&ic)[2]) const noexcept
    {
        // Saturates at the drive gain and then divides it back out, so drive shapes only the
        // clipping.
        const auto in = saturate (gin * input) * invGin;
        const auto d = in - ic[1];
        const auto band = a1 * ic[0] + a2 * d;
        const auto low = ic[1] + a2 * ic[0] + a3 * d;
        // Trapezoidal integrator update: each new state is twice the new output minus the old
        // state.
        ic[0] = 2.0f * band - ic[0];
        ic[1] = 2.0f * low - ic[1];

        if constexpr (bandPass)
            return k * band;
        else
            return in - k * band - low;
    }
};
} // namespace

// Clears the envelope, the filter states and the random glide, and sets snap. lfoPhase,
// modulation, squareLevel and randomState are left as they are.
void SweepEngine::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    envelopeLevel = 0.0f;

    for (auto& channel : ladderState)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    for (auto& channel : svfState)
        std::fill (std::begin (channel), std::end (channel), 0.0f);

    randomLevel = 0.0f;
    randomTarget = 0.0f;
    snap = true;
}

SweepEngine::LfoTiming SweepEngine::lfoTiming (const Controls& c, const Transport& transport)
{
    LfoTiming timing;
    // Sync index 0 means a free rate in Hz; higher indices select a note length from kSyncBeats.
    const auto sync = indexOf (c.sync, 0, (int) kSyncBeats.size() - 1);

    if (sync == 0)
    {
        timing.speed = (double) c.rate;
    }
    else
    {
        auto beats = kSyncBeats[(size_t) sync];

        if (beats < 0.0) // bars of the current time signature
            beats = beats * (double) transport.numerator * -4.0 / (double) std::max (1, transport.denominator);

        // For example, 120 bpm over 4 beats gives 2 beats per second / 4 = 0.5 Hz.
        timing.speed = (transport.bpm / 60.0) / beats;

        if (transport.playing)
            timing.lockTarget = std::fmod (transport.ppq / beats, 1.0);
    }

    timing.speed = std::clamp (timing.speed, lowestSpeed, highestSpeed);
    return timing;
}

float SweepEngine::process (float* left, float* right, int numSamples, const Controls& c, const Transport& transport)
{
    // Raw values at or below -1 give -1, which falls to the default branches: high-pass filtering
    // and a sine LFO.
    const auto mode = indexOf (c.mode, -1, 2);
    const auto shape = indexOf (c.shape, -1, 3);
    const auto timing = lfoTiming (c, transport);

    const float targets[6] {
        // The cutoff is kept as log2 Hz, so smoothing and modulation move in octaves; 1000 Hz is
        // about 9.97.
        std::log2 (std::clamp (c.cutoff, 20.0f, 18000.0f)),
        std::clamp (c.resonance, 0.0f, 1.0f),
        std::clamp (c.drive, 0.0f, 1.0f),
        std::clamp (c.mix, 0.0f, 1.0f),
        std::pow (10.0f, std::clamp (c.output, -36.0f, 12.0f) / 20.0f),
        c.bypass < 0.5f ? 1.0f : 0.0f
    };

    // Set by prepare, so the first block starts at the controls' values instead of gliding from
    // stale ones.
    if (snap)
    {
        cutoffOctaves = targets[0];
        resonanceAmount = targets[1];
        driveAmount = targets[2];
        mixAmount = targets[3];
        outputGain = targets[4];
        engaged = targets[5];
        snap = false;
    }

    // While the host plays, the LFO follows the song position; small
    // differences are left alone so the wave runs on undisturbed.
    if (timing.lockTarget >= 0.0 && std::abs (timing.lockTarget - lfoPhase) > 0.02)
        lfoPhase = timing.lockTarget;

    // An empty block skips all processing and returns the previous lamp value unchanged.
    if (numSamples > 0)
    {
        const auto fs = (double) sampleRate;
        const auto speed = (double) std::clamp (c.sens, 0.0f, 1.0f);
        // One-pole time constants in seconds. Sens 1 gives a 2 ms attack and 60 ms release; sens 0
        // gives 30 ms and 500 ms.
        const float coefficients[4] {
            pedal::timeCoefficient (0.010, fs),                // controls
            pedal::timeCoefficient (0.0015, fs),               // modulation
            pedal::timeCoefficient (0.03 - 0.028 * speed, fs), // envelope attack
            pedal::timeCoefficient (0.5 - 0.44 * speed, fs)    // envelope release
        };
        // Cycles per sample; 0.5 Hz at 48 kHz advances the phase about 1.04e-5 per sample.
        const auto phaseStep = timing.speed / fs;

        // The mode is chosen once per block, so the filter choice inside run is fixed at compile
        // time.
        switch (mode)
        {
            case 0:  run<0> (left, right, numSamples, shape, c.envelope, c.depth, phaseStep, targets, coefficients); break;
            case 1:  run<1> (left, right, numSamples, shape, c.envelope, c.depth, phaseStep, targets, coefficients); break;
            default: run<2> (left, right, numSamples, shape, c.envelope, c.depth, phaseStep, targets, coefficients); break;
        }

        // Maps modulation in octaves to 0..1: -4 or below gives 0, 0 gives 0.5, and +4 or above
        // gives 1.
        lamp = modulation / 4.0f < -1.0f ? 0.0f : 0.5f + 0.5f * std::min (1.0f, modulation / 4.0f);
    }

    return lamp;
}

void SweepEngine::nextRandomStep() noexcept
{
    auto r = randomState;
    // Xorshift with shifts 13, 17 and 5; a zero state would stay zero.
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    randomState = r;
    // Scales the new state by 2^-31 and subtracts 1 to get the level the random shape glides
    // toward.
    randomTarget = (float) ((double) r * (1.0 / 2147483648.0) - 1.0);
}

float SweepEngine::lfoValue (int shape) noexcept
{
    const auto p = (float) lfoPhase;

    switch (shape)
    {
        case 1: // triangle: +1 at the start of the cycle, -1 in its middle
            // At p = 0 this gives 4·0.5 − 1 = 1; at p = 0.5 it gives -1.
            return 4.0f * std::abs (p - 0.5f) - 1.0f;

        case 2: // square, with its edges rounded off
            // The smoothing steps once per sample, so the rounding time scales with the sample
            // rate.
            squareLevel += ((p < 0.5f ? 1.0f : -1.0f) - squareLevel) * 0.02f;
            return squareLevel;

        case 3: // random steps, one per cycle, glided
            // Moves 1% of the way to the current target each sample; the target changes once per
            // cycle, in run.
            randomLevel += (randomTarget - randomLevel) * 0.01f;
            return randomLevel;

        default:
            return std::sin (2.0f * pi * p);
    }
}

template <int Mode>
void SweepEngine::run (float* left, float* right, int numSamples, int shape, float envelopeAmount, float depth,
                       double phaseStep, const float (&targets)[6], const float (&coefficients)[4]) noexcept
{
    const auto controlK = coefficients[0], modulationK = coefficients[1];
    const auto attackK = coefficients[2], releaseK = coefficients[3];
    // The envelope adds up to 5 octaves, and the LFO swings up to ±3.
    const auto envelopeOctaves = envelopeAmount * 5.0f;
    const auto lfoOctaves = depth * 3.0f;
    // The cap keeps prewarp's argument at or below 0.45π, the range where its approximation holds.
    const auto highestCutoff = 0.45f * sampleRate;
    const auto piOverFs = pi / sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        cutoffOctaves += (targets[0] - cutoffOctaves) * controlK;
        resonanceAmount += (targets[1] - resonanceAmount) * controlK;
        driveAmount += (targets[2] - driveAmount) * controlK;
        mixAmount += (targets[3] - mixAmount) * controlK;
        outputGain += (targets[4] - outputGain) * controlK;
        engaged += (targets[5] - engaged) * controlK;

        const auto x = left[i];
        // With no right channel, the left input feeds both filters, and only left is written.
        const auto y = right != nullptr ? right[i] : x;

        // Tripled and capped at 1, so a peak of 1/3 full scale already drives the envelope fully.
        const auto level = std::min (1.0f, 3.0f * std::max (std::abs (x), std::abs (y)));
        // Uses the attack coefficient while the level rises and the release coefficient while it
        // falls.
        envelopeLevel += (level - envelopeLevel) * (level > envelopeLevel ? attackK : releaseK);

        lfoPhase += phaseStep;
        // The random shape gets a new target once each cycle, at the wrap.
        if (lfoPhase >= 1.0)
        {
            lfoPhase -= 1.0;
            nextRandomStep();
        }

        const auto lfo = lfoValue (shape);
        modulation += (envelopeLevel * envelopeOctaves + lfo * lfoOctaves - modulation) * modulationK;

        // Back to Hz and clamped to 20 Hz..0.45·fs. For example, 1000 Hz plus one octave of
        // modulation gives 2000 Hz.
        const auto fc = std::min (std::max (std::exp2 (cutoffOctaves + modulation), 20.0f), highestCutoff);
        const auto g = prewarp (fc * piOverFs);
        // Drive 0 gives an input gain of 0.5, and drive 1 gives 2.
        const auto gin = (3.0f * driveAmount + 1.0f) * 0.5f;

        float outL, outR;

        if constexpr (Mode == 0)
        {
            // Rebuilt each sample because the cutoff and the smoothed resonance change per sample.
            const Ladder ladder (g, resonanceAmount, gin);
            outL = ladder.process (x, ladderState[0]);
            outR = ladder.process (y, ladderState[1]);
        }
        else
        {
            const StateVariable svf (g, resonanceAmount, gin);
            outL = svf.process<Mode == 1> (x, svfState[0]);
            outR = svf.process<Mode == 1> (y, svfState[1]);
        }

        auto gains = pedal::mixLaw (mixAmount, engaged);
        // Multiplied by engaged again, so at engaged 0 no filtered signal reaches the output.
        gains.wet *= engaged;

        // The output gain scales the dry and wet parts alike.
        left[i] = (x * gains.dry + outL * gains.wet) * outputGain;
        if (right != nullptr)
            right[i] = (y * gains.dry + outR * gains.wet) * outputGain;
    }
}

} // namespace vellmark::sweep
