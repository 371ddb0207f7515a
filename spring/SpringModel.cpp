// The spring type: per channel a 280 Hz high-passed input plus the loop's
// feedback runs through 48 first-order allpasses (the dispersion that makes a
// spring "boing"), into a delay line read at a slowly swinging main tap and a
// fixed early tap. A loop filter and a tanh-limited drive close the loop; an
// output filter shapes what is heard.

#include "spring/Coefficients.h"
#include "spring/FastSine.h"
#include "spring/ReverbEngine.h"

#include <algorithm>
#include <cmath>

namespace vellmark::reverb
{
namespace
{
constexpr float allpassCoefficient = 0.62f;
constexpr int numStages = SpringChannel::numStages;

// One first-order allpass stage, (-0.62 + z^-1) / (1 - 0.62 z^-1).
inline void allpass (float& state, float& v) noexcept
{
    const auto y = -allpassCoefficient * v + state;
    state = v + allpassCoefficient * y;
    v = y;
}

// One sample through both chains; the two are independent, so running them
// side by side lets their stages overlap.
inline void disperse (float* left, float* right, float& vL, float& vR) noexcept
{
    for (int k = 0; k < numStages; ++k)
    {
        allpass (left[k], vL);
        allpass (right[k], vR);
    }
}

// Two consecutive samples through both chains, the second a stage behind the
// first (it needs each stage's state as the first sample left it).
inline void disperse (float* left, float* right, float& vL0, float& vR0, float& vL1, float& vR1) noexcept
{
    allpass (left[0], vL0);
    allpass (right[0], vR0);

    for (int k = 1; k < numStages; ++k)
    {
        allpass (left[k], vL0);
        allpass (right[k], vR0);
        allpass (left[k - 1], vL1);
        allpass (right[k - 1], vR1);
    }

    allpass (left[numStages - 1], vL1);
    allpass (right[numStages - 1], vR1);
}
} // namespace

void Engine::runSpring (float* left, float* right, int n, const Params& p, const Block& b) noexcept
{
    const auto sr = sampleRate;

    // Loop gain per 40 ms of a tail that falls by 60 dB in `decay` seconds.
    auto drive = std::clamp (std::pow (0.001f, 0.04f / b.decay), 0.55f, 0.97f);
    if (p.freeze)
        drive = 0.97f;

    const auto kLoop = onePole (1800.0f * std::pow (3.0f, p.tone), sr);
    const auto kOut = onePole (2500.0f * std::pow (2.6f, p.tone), sr);
    const auto kHigh = onePole (280.0f, sr);
    const auto phaseStep = 0.9f / sr;
    const auto swing = 0.0006f * sr;

    auto* workL = work[0].data();
    auto* workR = work[1].data();

    for (int i = 0; i < n; ++i)
        inputSample (left[i], right != nullptr ? right[i] : left[i], b, workL[i], workR[i]);

    // The chunk never exceeds the working buffers, whose length the copies
    // have reserved: no allocation here.
    springInput[0].assign (workL, workL + n);
    springInput[1].assign (workR, workR + n);

    auto& springL = springs[0];
    auto& springR = springs[1];
    const float earlyL = 0.33f * springL.delay;
    const float earlyR = 0.33f * springR.delay;

    // Sample i's input to the allpass chains: the high-passed input plus the
    // loop sample the previous sample left.
    auto chainInput = [&] (int i, float& vL, float& vR)
    {
        springPhase += phaseStep;
        if (springPhase >= 1.0f)
            springPhase -= 1.0f;

        springL.highpass += (workL[i] - springL.highpass) * kHigh;
        springR.highpass += (workR[i] - springR.highpass) * kHigh;
        vL = 0.6f * (workL[i] - springL.highpass) + springL.feedback;
        vR = 0.6f * (workR[i] - springR.highpass) + springR.feedback;
    };

    // Sample i's taps, once its chain output has its slot in the lines: the
    // tone filters, the next loop sample and the spring outputs.
    auto taps = [&] (int i)
    {
        const auto tapAL = springL.line.read (springL.delay + swing * sin2pi (springPhase));
        const auto tapAR = springR.line.read (springR.delay + swing * sin2pi (springPhase + 0.37f));
        const auto tapBL = springL.line.read (earlyL);
        const auto tapBR = springR.line.read (earlyR);

        springL.toneState[0] += (tapAL - springL.toneState[0]) * kLoop;
        springR.toneState[0] += (tapAR - springR.toneState[0]) * kLoop;
        springL.toneState[1] += (tapAL + 0.35f * tapBL - springL.toneState[1]) * kOut;
        springR.toneState[1] += (tapAR + 0.35f * tapBR - springR.toneState[1]) * kOut;

        springL.feedback = std::tanh (drive * springL.toneState[0]);
        springR.feedback = std::tanh (drive * springR.toneState[0]);

        workL[i] += 1.4f * springL.toneState[1];
        workR[i] += 1.4f * springR.toneState[1];
    };

    // The taps lie far behind the newest samples (at least four samples back
    // at any usable rate), so the taps of two consecutive samples can be read
    // before their chains finish; the two chains then run side by side, the
    // second one stage behind the first. Same values as one sample at a time.
    const auto shortest = std::min (earlyL, springL.delay - swing);
    const auto pairwise = shortest >= 4.0f;

    int i = 0;

    for (; pairwise && i + 1 < n; i += 2)
    {
        float vL0, vR0, vL1, vR1;

        chainInput (i, vL0, vR0);
        const auto slotL0 = springL.line.writeIndex, slotR0 = springR.line.writeIndex;
        springL.line.write (0.0f);
        springR.line.write (0.0f);
        taps (i);

        chainInput (i + 1, vL1, vR1);
        const auto slotL1 = springL.line.writeIndex, slotR1 = springR.line.writeIndex;
        springL.line.write (0.0f);
        springR.line.write (0.0f);
        taps (i + 1);

        disperse (springL.allpass, springR.allpass, vL0, vR0, vL1, vR1);

        springL.line.buffer[(size_t) slotL0] = vL0;
        springR.line.buffer[(size_t) slotR0] = vR0;
        springL.line.buffer[(size_t) slotL1] = vL1;
        springR.line.buffer[(size_t) slotR1] = vR1;
    }

    for (; i < n; ++i)
    {
        float vL, vR;
        chainInput (i, vL, vR);
        disperse (springL.allpass, springR.allpass, vL, vR);
        springL.line.write (vL);
        springR.line.write (vR);
        taps (i);
    }

    const auto* inL = springInput[0].data();
    const auto* inR = springInput[1].data();

    for (int k = 0; k < n; ++k)
        outputSample (left, right, k, 0.9f * (workL[k] - inL[k]), 0.9f * (workR[k] - inR[k]), b);
}

} // namespace vellmark::reverb
