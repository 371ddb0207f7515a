/*
 * Runs the stereo delay one sample at a time. Each block turns the controls into clamped targets
 * and filter coefficients. Each sample then glides the delay and smooths the gains toward those
 * targets, reads both lines at a distance moved by wow and flutter, filters and saturates the
 * echoes back into the lines, and mixes them with the dry signal. The mode picks a ModeRow, plus a
 * saturator and a cross-feed choice fixed per run instantiation. Lines, filter states, phases and
 * smoothed values persist in Engine across blocks, and prepare() must size the lines first.
 */
#include "echo/EchoEngine.h"

#include "pedal/MixLaw.h"
#include "pedal/OnePole.h"

#include <algorithm>
#include <cmath>

namespace vellmark::echo
{
namespace
{
constexpr float twoPiF = 6.2831853f;

// At 48 kHz the line holds 129600 + 4 samples. A 2500 ms read with width 1.5 and analog wow 1
// reaches about 120000 + 2376 + 634 + 2.
constexpr double lineSeconds = 2.7;
constexpr int lineGuard = 4;

constexpr float minDelayMs = 5.0f;
constexpr float maxDelayMs = 2500.0f;
constexpr double smoothingSeconds = 0.02;

constexpr double wowHz = 0.55;
constexpr double flutterHz = 6.3;
constexpr float flutterShare = 0.1f;   // flutter depth against wow depth
constexpr float extraDistance = 2.0f;  // every read sits two samples further back

// Indexed by Mode.
constexpr ModeRow kModeRows[] {
    { 700.0f, 12.0f, 90.0f, 1.2f, 0.12f },  // analog
    { 450.0f, 14.0f, 60.0f, 2.4f, 0.2f },   // tape
    { 1500.0f, 13.0f, 20.0f, 0.6f, 0.05f }, // clean
    { 900.0f, 12.0f, 80.0f, 1.2f, 0.12f },  // ping-pong
};

inline void stepTowards (float& state, float target, float k) noexcept { state += (target - state) * k; }

struct Analog { float operator() (float x) const noexcept { return Engine::satAnalog (x); } };
struct Tape   { float operator() (float x) const noexcept { return Engine::satTape (x); } };
struct Clean  { float operator() (float x) const noexcept { return Engine::satClean (x); } };
} // namespace

const ModeRow& Engine::modeRow (int mode) noexcept
{
    // Any other value, negative or past pingPong, uses the analog row, matching process's default
    // branch.
    return (mode == tape || mode == clean || mode == pingPong) ? kModeRows[mode] : kModeRows[analog];
}

// Slope 1 near zero, limited to about ±0.87. Tape's drive of 1.6 bends sooner and limits at
// ±0.625.
float Engine::satAnalog (float x) noexcept { return std::tanh (1.15f * x) / 1.15f; }

float Engine::satTape (float x) noexcept { return std::tanh (1.6f * x) / 1.6f; }

float Engine::satClean (float x) noexcept
{
    const auto magnitude = std::abs (x);

    // Exactly linear below 0.9. Above it the excess is squashed so the output stays under 1, e.g.
    // 1.0 gives 0.9 + 0.1 × tanh 1 ≈ 0.976.
    if (magnitude < 0.9f)
        return x;

    return std::copysign (0.9f + 0.1f * std::tanh (10.0f * (magnitude - 0.9f)), x);
}

void Engine::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;

    const auto length = (int) (lineSeconds * (double) sampleRate) + lineGuard;
    lineL.reset (length);
    lineR.reset (length);

    for (int side = 0; side < 2; ++side)
        toneState[side] = lowCutState[side] = 0.0f;

    // Without snap the delay would glide up from 0 after every prepare.
    snap = true;
}

void Engine::process (float* left, float* right, int numSamples, const Controls& controls) noexcept
{
    switch (controls.mode)
    {
        case tape:     run<Tape, false> (left, right, numSamples, controls, Tape {}); break;
        case clean:    run<Clean, false> (left, right, numSamples, controls, Clean {}); break;
        case pingPong: run<Analog, true> (left, right, numSamples, controls, Analog {}); break;
        default:       run<Analog, false> (left, right, numSamples, controls, Analog {}); break;
    }
}

template <typename Saturator, bool crossFeed>
void Engine::run (float* left, float* right, int numSamples, const Controls& c, Saturator saturate) noexcept
{
    const auto& row = modeRow (c.mode);
    const double fs = sampleRate;

    // Per block: the delay target and the coefficients.
    const auto delayTarget = std::clamp (c.delayMs, minDelayMs, maxDelayMs) / 1000.0f * sampleRate;
    const auto kGlide = pedal::timeCoefficient (row.glideSeconds, fs);
    const auto kSmooth = pedal::timeCoefficient (smoothingSeconds, fs);
    // Analog at tone 0.5 gives 700 × 12^0.5 ≈ 2425 Hz. The 0.45 × fs cap keeps the cutoff below
    // Nyquist.
    const auto toneHz = std::min ((double) row.toneBase * std::pow ((double) row.toneRatio, (double) c.tone), 0.45 * fs);
    const auto kTone = pedal::frequencyCoefficient (toneHz, fs);
    const auto kLow = pedal::frequencyCoefficient (row.lowCutHz, fs);

    const auto feedbackTarget = std::clamp (c.feedback, 0.0f, 1.1f);
    const auto mixTarget = std::clamp (c.mix, 0.0f, 1.0f);
    const auto widthTarget = std::clamp (c.width, 0.0f, 1.5f);
    const auto engagedTarget = c.bypass ? 0.0f : 1.0f;
    // Input is shut on both bypass and hold, so the lines keep only what is already in them.
    const auto inputTarget = (! c.bypass && ! c.hold) ? 1.0f : 0.0f;
    const auto holdTarget = c.hold ? 1.0f : 0.0f;
    const auto outputTarget = (float) std::pow (10.0, std::clamp ((double) c.outputDb, -36.0, 12.0) / 20.0);

    if (snap)
    {
        delaySamples = delayTarget;
        feedbackAmount = feedbackTarget;
        mixAmount = mixTarget;
        widthAmount = widthTarget;
        inputGain = inputTarget;
        holdAmount = holdTarget;
        outputGain = outputTarget;
        engaged = engagedTarget;
        snap = false;
    }

    // Depth in samples: analog at wow 1 and 48 kHz is 12 ms, 576 samples, with flutter a tenth of
    // that.
    const auto wowDepth = row.wowMs * c.wow * 0.001f * sampleRate;
    const auto flutterDepth = flutterShare * wowDepth;
    const auto wowStep = (float) (wowHz / fs);
    const auto flutterStep = (float) (flutterHz / fs);
    const auto rightOffsetBase = 0.003f * sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        wowPhase += wowStep;
        if (wowPhase >= 1.0f)
            wowPhase -= 1.0f;

        flutterPhase += flutterStep;
        if (flutterPhase >= 1.0f)
            flutterPhase -= 1.0f;

        stepTowards (delaySamples, delayTarget, kGlide);
        stepTowards (feedbackAmount, feedbackTarget, kSmooth);
        stepTowards (mixAmount, mixTarget, kSmooth);
        stepTowards (widthAmount, widthTarget, kSmooth);
        stepTowards (inputGain, inputTarget, kSmooth);
        stepTowards (holdAmount, holdTarget, kSmooth);
        stepTowards (outputGain, outputTarget, kSmooth);
        stepTowards (engaged, engagedTarget, kSmooth);

        const auto mod = wowDepth * std::sin (twoPiF * wowPhase) + flutterDepth * std::sin (twoPiF * flutterPhase);

        const auto xL = left[i];
        const auto xR = right != nullptr ? right[i] : xL;

        // The right echo comes a little later than the left one, and its wow
        // swings against the left's as the width grows; ping-pong keeps both
        // sides on the beat.
        const auto offsetR = crossFeed ? 0.0f : widthAmount * (rightOffsetBase + 0.012f * delaySamples);
        // The right wow factor falls from 1 at width 0 to −0.4 at width 1 and above. At width 1
        // and 18000 samples, offsetR is 144 + 216 = 360 samples, 7.5 ms.
        const auto dL = delaySamples + mod + extraDistance;
        const auto dR = delaySamples + offsetR + mod * (1.0f - 1.4f * std::min (1.0f, widthAmount)) + extraDistance;

        const auto wetL = lineL.read (dL);
        const auto wetR = lineR.read (dR);

        // Feedback: tone low-pass, high-pass, saturator; hold feeds the raw
        // echo back at unity instead.
        stepTowards (toneState[0], wetL, kTone);
        // The difference of the two low-passes keeps the band between the low cut and the tone
        // cutoff.
        stepTowards (lowCutState[0], toneState[0], kLow);
        auto fbL = saturate (feedbackAmount * (toneState[0] - lowCutState[0]));
        // At hold 1 the echo returns exactly as read, with no gain, filter or saturation. As
        // holdAmount glides, it crossfades.
        fbL += (wetL - fbL) * holdAmount;

        stepTowards (toneState[1], wetR, kTone);
        stepTowards (lowCutState[1], toneState[1], kLow);
        auto fbR = saturate (feedbackAmount * (toneState[1] - lowCutState[1]));
        fbR += (wetR - fbR) * holdAmount;

        // Each line is written with the other side's feedback, so each echo swaps sides every
        // period.
        if (crossFeed)
        {
            // The input enters on the left and every echo crosses sides.
            lineL.write (0.5f * (xL + xR) * inputGain + fbR);
            lineR.write (fbL);
        }
        else
        {
            lineL.write (inputGain * xL + fbL);
            lineR.write (inputGain * xR + fbR);
        }

        const auto mid = (wetL + wetR) * 0.5f;
        // Width scales only the side signal: 0 gives both outputs the mid, and 1.5 widens past the
        // raw pair.
        const auto side = (wetL - wetR) * 0.5f * widthAmount;
        const auto gains = pedal::mixLaw (mixAmount, engaged);

        left[i] = (xL * gains.dry + (mid + side) * gains.wet) * outputGain;

        if (right != nullptr)
            right[i] = (xR * gains.dry + (mid - side) * gains.wet) * outputGain;
    }
}

} // namespace vellmark::echo
