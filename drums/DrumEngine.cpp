/*
 * Synthesises the eight drum voices one sample at a time. Parameters are written to the public
 * snapshot. updateBlockValues runs at the top of each render and turns the snapshot into tune
 * ratios, time constants, pan gains and the drive and output gains. Voices whose snapshot is
 * unchanged are skipped. startHit claims one of a voice's two slots, designs its noise filters and
 * marks the voice's activity. render then runs hitSample for each active slot in a fixed voice
 * order, pans and sums the results, and passes the sum through tanh. Each hit steps its own
 * envelopes by multiplication and rebuilds them from t when the Decay time constant changes.
 */
#include "drums/DrumEngine.h"

#include "drums/FastMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace drums
{
namespace
{
constexpr const char* kNames[numVoices] = { "Kick", "Snare", "Clap", "Rim", "Closed Hat", "Open Hat", "Tom", "Shaker" };
constexpr const char* kShort[numVoices] = { "KICK", "SNARE", "CLAP", "RIM", "C HAT", "O HAT", "TOM", "SHAKER" };

constexpr double twoPi = 6.283185307179586476925286766559;

// Square oscillators of the hats, in Hz before tuning.
constexpr float kHatFrequencies[6] = { 410.6f, 608.8f, 739.2f, 1045.4f, 1080.0f, 1600.0f };

// These are the steps taken off Hit::fade per sample. A retriggered slot goes silent after 192
// samples and a choked open hat after 576, which is 4 ms and 12 ms at 48 kHz.
constexpr float retriggerFade = 1.0f / 192.0f;
constexpr float chokeFade = 1.0f / 576.0f;

// One subtraction keeps the phase near 0..1 only while each sample adds less than one cycle.
void wrap (double& phase) noexcept
{
    if (phase > 1.0)
        phase -= 1.0;
}

struct Cookbook
{
    double cosW0, alpha;

    Cookbook (double f0, double q, double sampleRate) noexcept
    {
        const auto w0 = twoPi * f0 / sampleRate;
        cosW0 = std::cos (w0);
        alpha = std::sin (w0) / (2.0 * q);
    }

    Biquad make (double b0, double b1, double b2) const noexcept
    {
        const auto a0 = 1.0 + alpha;
        Biquad f;
        f.b0 = (float) (b0 / a0);
        f.b1 = (float) (b1 / a0);
        f.b2 = (float) (b2 / a0);
        f.a1 = (float) (-2.0 * cosW0 / a0);
        f.a2 = (float) ((1.0 - alpha) / a0);
        return f;
    }
};
} // namespace

const char* voiceName (int v) noexcept
{
    return v >= 0 && v < numVoices ? kNames[v] : "";
}

const char* voiceShort (int v) noexcept
{
    return v >= 0 && v < numVoices ? kShort[v] : "";
}

// Example: f0 = sampleRate / 4 gives cosW0 = 0, and with q 0.7 alpha is 0.714. That yields b
// 0.292, 0.583, 0.292, a1 0 and a2 0.167. The DC gain is (0.292 + 0.583 + 0.292) / (1 + 0.167) =
// 1.
Biquad Biquad::lowPass (double f0, double q, double sampleRate) noexcept
{
    const Cookbook c (f0, q, sampleRate);
    return c.make ((1.0 - c.cosW0) / 2.0, 1.0 - c.cosW0, (1.0 - c.cosW0) / 2.0);
}

Biquad Biquad::highPass (double f0, double q, double sampleRate) noexcept
{
    const Cookbook c (f0, q, sampleRate);
    return c.make ((1.0 + c.cosW0) / 2.0, -(1.0 + c.cosW0), (1.0 + c.cosW0) / 2.0);
}

Biquad Biquad::bandPass (double f0, double q, double sampleRate) noexcept
{
    const Cookbook c (f0, q, sampleRate);
    return c.make (c.alpha, 0.0, -c.alpha);
}

const VoiceParams Engine::defaultVoices[numVoices] = {
    // tune, decay, tone, level, pan
    { 0.0f, 0.5f, 0.45f, 0.95f, 0.0f },   // Kick
    { 0.0f, 0.4f, 0.55f, 0.65f, 0.0f },   // Snare
    { 0.0f, 0.45f, 0.5f, 0.7f, 0.05f },   // Clap
    { 0.0f, 0.3f, 0.5f, 0.55f, -0.25f },  // Rim
    { 0.0f, 0.3f, 0.6f, 0.55f, 0.2f },    // Closed Hat
    { 0.0f, 0.45f, 0.55f, 0.5f, -0.2f },  // Open Hat
    { 0.0f, 0.5f, 0.4f, 0.6f, -0.3f },    // Tom
    { 0.0f, 0.35f, 0.6f, 0.45f, 0.35f },  // Shaker
};

Engine::Engine() noexcept
{
    // valuesStale starts true, so this first call builds every voice's values and both gains,
    // whatever applied holds.
    std::copy (std::begin (defaultVoices), std::end (defaultVoices), std::begin (voice));
    updateBlockValues();
}

void Engine::prepare (double rate) noexcept
{
    sampleRate = (float) rate;
    invSampleRate = 1.0f / sampleRate;

    for (auto& h : hits)
        h.reset();

    valuesStale = true;
    updateBlockValues();
}

void Engine::updateBlockValues() noexcept
{
    for (int v = 0; v < numVoices; ++v)
    {
        const auto& p = voice[v];
        auto& a = applied[v];

        // Tone is not compared because no block value depends on it. hitSample reads tone from the
        // snapshot each sample, and startHit builds it into the filters.
        if (! valuesStale && p.tune == a.tune && p.decay == a.decay && p.level == a.level && p.pan == a.pan)
            continue;

        auto& b = blockValues[v];
        const float d = p.decay;
        float f = 1.0f;              // the Decay envelope's time constant
        double sweep = 0.0, body = 0.0; // the fixed ones, 0 where unused
        b.decayStart = 0.0f;

        // Each case sets the Decay time constant f from the control d. The hit ends after 7 or 8
        // time constants, when the envelope is down to e^-7 (about -61 dB) or e^-8 (about -69 dB).
        // Example: a kick at d = 0.5 gives f = 0.6 × 0.25 + 0.08 = 0.23 s and endTime = 1.61 s.
        switch (v)
        {
            case kick:
                f = 0.6f * d * d + 0.08f;
                b.endTime = 7.0f * f;
                b.decayStart = 0.004f;
                sweep = 0.028;
                break;
            case snare:
                f = 0.4f * d + 0.06f;
                b.endTime = 7.0f * f;
                sweep = 0.01;
                body = 0.05;
                break;
            case clap:
                f = 0.35f * d + 0.05f;
                // The clap's Decay envelope waits until its three bursts end at 34 ms, so endTime
                // adds that delay.
                b.endTime = 0.034f + 7.0f * f;
                b.decayStart = 0.034f;
                break;
            case rim:
                f = 0.06f * d + 0.012f;
                b.endTime = 8.0f * f;
                break;
            case closedHat:
                f = 0.12f * d + 0.015f;
                b.endTime = 8.0f * f;
                break;
            case openHat:
                f = 1.2f * d + 0.12f;
                b.endTime = 8.0f * f;
                break;
            case tom:
                f = 0.7f * d + 0.1f;
                b.endTime = 7.0f * f;
                sweep = 0.05;
                break;
            case shaker:
                f = 0.15f * d + 0.03f;
                b.endTime = 8.0f * f + 0.012f;
                b.decayStart = 0.012f;
                break;
            default:
                break;
        }

        // A time constant of 0 holds that envelope at 1 in both setEnvelopes and hitSample.
        b.timeConstants[0] = sweep;
        b.timeConstants[1] = f;
        b.timeConstants[2] = body;

        b.ratio = std::pow (2.0f, p.tune / 12.0f);

        // This is equal-power panning: the squares of the two gains sum to level². At centre each
        // side gets 0.707 × level. The rim's pan of -0.25 gives 0.791 left and 0.612 right.
        const float pan = std::clamp (p.pan, -1.0f, 1.0f);
        b.gainLeft = p.level * std::sqrt (0.5f * (1.0f - pan));
        b.gainRight = p.level * std::sqrt (0.5f * (1.0f + pan));

        // Only Decay moves a time constant, because sweep, body and decayStart are fixed per
        // voice. So only a Decay change rebuilds the running envelopes of this voice's sounding
        // hits from their t.
        if (valuesStale || p.decay != a.decay)
            for (auto* h : { &hits[2 * v], &hits[2 * v + 1] })
                if (h->active)
                    setEnvelopes (v, *h);

        a = p;
    }

    // With the defaults (drive 0.2, volume -6 dB), driveGain is 1.2 and outputGain is 1.4142 ×
    // 0.501 / 1.095 ≈ 0.647.
    if (valuesStale || drive != appliedDrive || volume != appliedVolume)
    {
        driveGain = 3.0f * drive + 0.6f;
        outputGain = 1.4142f * std::pow (10.0f, volume / 20.0f) / std::sqrt (driveGain);
        appliedDrive = drive;
        appliedVolume = volume;
    }

    valuesStale = false;
}

void Engine::setEnvelopes (int v, Hit& h) const noexcept
{
    const auto& b = blockValues[v];
    const double t = h.t;

    h.env[0] = b.timeConstants[0] > 0.0 ? std::exp (-t / b.timeConstants[0]) : 1.0;
    h.env[1] = t >= (double) b.decayStart ? std::exp (-(t - (double) b.decayStart) / b.timeConstants[1]) : 1.0;
    h.env[2] = b.timeConstants[2] > 0.0 ? std::exp (-t / b.timeConstants[2]) : 1.0;
    // A zero here makes the next hitSample rebuild envStep for the new time constants.
    h.stepOfEnvStep = 0.0f;
}

template <int v>
inline float Engine::hitSample (Hit& h) noexcept
{
    const auto& b = blockValues[v];
    const float t = h.t;
    const float tone = voice[v].tone;
    const float fixedEnv = (float) h.env[0];
    const float decayEnv = (float) h.env[1];
    float value = 0.0f;

    if constexpr (v == kick)
    {
        // The pitch starts at (2.2 + 3 × tone) × 46 Hz and sweeps down with the 28 ms envelope.
        // Example: tone 0.45 at tune 0 starts near 163 Hz.
        const float freq = 46.0f * b.ratio * (1.0f + (1.2f + 3.0f * tone) * fixedEnv);
        h.phase[0] += freq * invSampleRate;
        wrap (h.phase[0]);
        // The attack ramps from 0.7 to 1 over 4 ms. It then hands over to the Decay envelope,
        // which is still 1 at its 4 ms start, so the level does not jump.
        const float a = t < 0.004f ? 0.7f + 0.3f * t * (1.0f / 0.004f) : decayEnv;
        const float click = t < 0.003f ? 0.25f * tone * (1.0f - t * (1.0f / 0.003f)) * nextNoise() : 0.0f;
        value = tanhOf (1.3f * sineOfCycles (h.phase[0])) * a + click;
    }
    else if constexpr (v == snare)
    {
        const float freq = 185.0f * b.ratio * (1.0f + 0.5f * fixedEnv);
        h.phase[0] += freq * invSampleRate;
        h.phase[1] += 330.0f * b.ratio * invSampleRate;
        const float body = 0.6f * sineOfCycles (h.phase[0]) + 0.3f * sineOfCycles (h.phase[1]);
        const float y = h.filter[1].process (h.filter[0].process (nextNoise()));
        // Tone sets the balance between noise and body. At tone 0 the noise weight is 0.6 and the
        // body weight 1.0; at tone 1 they are 1.8 and 0.4.
        value = 1.2f * (tone + 0.5f) * decayEnv * y + (1.0f - 0.6f * tone) * (float) h.env[2] * body;
    }
    else if constexpr (v == clap)
    {
        float e = decayEnv;

        // Example at t = 11 ms: the first burst gives exp (-11 / 4.5) ≈ 0.087 and the second gives
        // exp (-1 / 4.5) ≈ 0.80, so e is 0.80.
        if (t < 0.034f)
        {
            // Three bursts at 0, 10 and 21 ms, 12 ms long each; where two
            // overlap the louder one counts.
            e = 0.0f;

            for (float start : { 0.0f, 0.010f, 0.021f })
                if (start <= t && t < start + 0.012f)
                    e = std::max (e, std::exp (-(t - start) * (1.0f / 0.0045f)));
        }

        const float y = h.filter[1].process (h.filter[0].process (nextNoise()));
        value = 2.2f * (0.6f + 0.6f * tone) * e * y;
    }
    else if constexpr (v == rim)
    {
        h.phase[0] += 820.0f * b.ratio * invSampleRate;
        h.phase[1] += 1690.0f * b.ratio * invSampleRate;
        const float tonal = (float) (0.6 * (sineOfCyclesDouble (h.phase[0]) + 0.6 * sineOfCyclesDouble (h.phase[1])));
        const float y = h.filter[0].process (nextNoise());
        value = decayEnv * (tonal + (tone + 0.4f) * y);
    }
    else if constexpr (v == closedHat || v == openHat)
    {
        int low = 0;

        for (int i = 0; i < 6; ++i)
        {
            h.phase[i] += kHatFrequencies[i] * b.ratio * invSampleRate;
            wrap (h.phase[i]);
            low += h.phase[i] < 0.5 ? 1 : 0;
        }

        const float q = (float) (2 * low - 6); // +1 per oscillator in its low half, -1 otherwise
        // Tone fades the squares out and the noise in. At tone 0 the squares get 0.18 and the
        // noise 0.3; at tone 1 the noise plays alone at 1.0.
        const float x = 0.18f * (1.0f - tone) * q + (0.3f + 0.7f * tone) * nextNoise();
        const float y = h.filter[1].process (h.filter[0].process (x));
        value = 1.6f * decayEnv * y;
    }
    else if constexpr (v == tom)
    {
        const float freq = 98.0f * b.ratio * (1.0f + 0.6f * fixedEnv);
        h.phase[0] += freq * invSampleRate;
        const float click = t < 0.003f ? 0.2f * tone * nextNoise() : 0.0f;
        value = sineOfCycles (h.phase[0]) * decayEnv + click;
    }
    else if constexpr (v == shaker)
    {
        const float e = t < 0.012f ? t * (1.0f / 0.012f) : decayEnv;
        const float y = h.filter[1].process (h.filter[0].process (nextNoise()));
        value = 0.9f * e * y;
    }

    // The sample past endTime is still returned. The slot stops being mixed from the next sample
    // on.
    if (t > b.endTime)
        h.active = false;

    h.t = t + invSampleRate;

    // The envelopes move on by exactly the step t took.
    if (const float step = h.t - t; step != h.stepOfEnvStep)
    {
        h.stepOfEnvStep = step;

        // exp is called only when the step changes, not on every sample.
        for (int k = 0; k < 3; ++k)
            h.envStep[k] = b.timeConstants[k] > 0.0 ? std::exp (-(double) step / b.timeConstants[k]) : 1.0;
    }

    h.env[0] *= h.envStep[0];
    h.env[2] *= h.envStep[2];

    // The Decay envelope starts falling at its start time, taken exactly at
    // the first sample past it.
    if (t >= b.decayStart)
        h.env[1] *= h.envStep[1];
    else if (h.t >= b.decayStart)
        h.env[1] = std::exp (-((double) h.t - (double) b.decayStart) / b.timeConstants[1]);

    // A fading slot loses fadeRate each sample. When fade reaches 0 the slot ends and returns
    // silence at once, before its endTime.
    if (h.fadeRate > 0.0f)
    {
        h.fade -= h.fadeRate;

        if (h.fade <= 0.0f)
        {
            h.active = false;
            return 0.0f;
        }
    }

    return value * h.velocity * h.fade;
}

float Engine::voiceSample (int v, Hit& h) noexcept
{
    // This is runtime dispatch to the same templates. An index outside 0..7 returns 0 and leaves
    // the hit untouched.
    switch (v)
    {
        case kick:      return hitSample<kick> (h);
        case snare:     return hitSample<snare> (h);
        case clap:      return hitSample<clap> (h);
        case rim:       return hitSample<rim> (h);
        case closedHat: return hitSample<closedHat> (h);
        case openHat:   return hitSample<openHat> (h);
        case tom:       return hitSample<tom> (h);
        case shaker:    return hitSample<shaker> (h);
        default:        return 0.0f;
    }
}

template <int v>
inline void Engine::mixVoice (float& sumL, float& sumR) noexcept
{
    auto& a = hits[2 * v];
    auto& b = hits[2 * v + 1];

    // Inactive slots never call hitSample, so they take nothing from the shared noise. Both slots
    // share the voice's pan gains.
    if (! a.active && ! b.active)
        return;

    float s = a.active ? hitSample<v> (a) : 0.0f;
    s += b.active ? hitSample<v> (b) : 0.0f;

    sumL += s * blockValues[v].gainLeft;
    sumR += s * blockValues[v].gainRight;
}

void Engine::render (float* left, float* right, int numSamples) noexcept
{
    updateBlockValues();

    // This is checked once per block. If every hit ends partway through the block, the loop keeps
    // running and writes tanh (0) × outputGain = 0.
    const bool anySounding = std::any_of (std::begin (hits), std::end (hits), [] (const Hit& h) { return h.active; });

    // With nothing sounding every sample is tanh (0) = 0.
    for (int i = 0; anySounding && i < numSamples; ++i)
    {
        float sumL = 0.0f, sumR = 0.0f;

        // Voice order matters: the hits share one noise source.
        mixVoice<kick> (sumL, sumR);
        mixVoice<snare> (sumL, sumR);
        mixVoice<clap> (sumL, sumR);
        mixVoice<rim> (sumL, sumR);
        mixVoice<closedHat> (sumL, sumR);
        mixVoice<openHat> (sumL, sumR);
        mixVoice<tom> (sumL, sumR);
        mixVoice<shaker> (sumL, sumR);

        left[i] = tanhOf (driveGain * sumL) * outputGain;

        if (right != nullptr)
            right[i] = tanhOf (driveGain * sumR) * outputGain;
    }

    if (! anySounding)
    {
        std::fill (left, left + numSamples, 0.0f);

        if (right != nullptr)
            std::fill (right, right + numSamples, 0.0f);
    }

    // Example: a 512-sample block at 48 kHz multiplies activity by 2^(-512 / 3840) ≈ 0.912.
    const float decay = std::exp2 (-(float) numSamples / (0.08f * sampleRate));

    for (auto& a : activity)
        a *= decay;
}

void Engine::startHit (int v, float velocity) noexcept
{
    if (v < 0 || v >= numVoices)
        return;

    if (v == closedHat)
        for (auto* open : { &hits[2 * openHat], &hits[2 * openHat + 1] })
            if (open->active)
                open->fadeRate = std::max (open->fadeRate, chokeFade);

    auto& a = hits[2 * v];
    auto& b = hits[2 * v + 1];
    // The free slot, else the older hit (B when both are as old), takes the
    // new hit; whatever still sounds in the other slot fades out.
    Hit* chosen = &b;
    Hit* other = &a;

    // If A is idle it takes the hit, even when B is idle too. If A is busy and B idle, B takes it.
    // If both are busy, A takes it only when A.t > B.t.
    if (! a.active || (b.active && a.t > b.t))
        std::swap (chosen, other);

    if (other->active)
        other->fadeRate = std::max (other->fadeRate, retriggerFade);

    chosen->reset();
    chosen->velocity = velocity;
    chosen->active = true;

    const auto& p = voice[v];
    // The filters are designed once per hit from the tune and tone current at that moment. Later
    // changes do not reach a hit already sounding. Kick and tom keep the pass-through filters that
    // reset left them.
    const double r = std::pow (2.0, (double) p.tune / 12.0);
    const double T = p.tone;
    const double sr = sampleRate;
    // tuned clamps to 20 Hz .. 0.45 × sampleRate, while fixed only caps the top.
    const double top = 0.45 * sr;
    auto tuned = [top] (double f0) { return std::min (std::max (f0, 20.0), top); };
    auto fixed = [top] (double f0) { return std::min (f0, top); };

    switch (v)
    {
        case snare:
            chosen->filter[0] = Biquad::highPass (tuned (1200.0 * r), 0.7, sr);
            chosen->filter[1] = Biquad::lowPass (tuned (5000.0 + 7000.0 * T), 0.7, sr);
            break;
        case clap:
            chosen->filter[0] = Biquad::bandPass (tuned (1100.0 * r), 1.4, sr);
            chosen->filter[1] = Biquad::highPass (fixed (600.0), 0.7, sr);
            break;
        case rim:
            chosen->filter[0] = Biquad::bandPass (tuned (1700.0 * r), 4.0, sr);
            break;
        case closedHat:
        case openHat:
            chosen->filter[0] = Biquad::bandPass (tuned ((7000.0 + 3000.0 * T) * r), 1.2, sr);
            chosen->filter[1] = Biquad::highPass (tuned (6000.0 * r), 0.7, sr);
            break;
        case shaker:
            chosen->filter[0] = Biquad::highPass (tuned ((4500.0 + 4000.0 * T) * r), 0.7, sr);
            chosen->filter[1] = Biquad::lowPass (fixed (13000.0), 0.7, sr);
            break;
        default:
            break;
    }

    activity[v] = 1.0f;
}

} // namespace drums
