#pragma once

// The voice engine of the drum machine: eight synthesised voices, two hit
// slots each, mixed with level and equal-power pan into a stereo (or mono)
// bus, driven through a tanh stage and scaled by the master volume. Plain C++,
// audio thread only.

#include <cstdint>

namespace drums
{

constexpr int numVoices = 8;
constexpr int numHits = 2 * numVoices;

enum Voice : int
{
    kick = 0,
    snare,
    clap,
    rim,
    closedHat,
    openHat,
    tom,
    shaker
};

// "Kick", "Snare", … for parameter names; "" outside 0..7.
const char* voiceName (int voice) noexcept;

// "KICK", "SNARE", … for the panel; "" outside 0..7.
const char* voiceShort (int voice) noexcept;

// Plain values of one voice's five parameters.
struct VoiceParams
{
    float tune = 0.0f;  // semitones, -12..12
    float decay = 0.5f; // 0..1
    float tone = 0.5f;  // 0..1
    float level = 1.0f; // gain 0..1
    float pan = 0.0f;   // -1 left .. 1 right
};

// One second-order section, transposed direct form II, coefficients divided
// by a0. Default constructed it passes its input through.
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;

    float process (float x) noexcept
    {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    // Audio EQ Cookbook sections; f0 in Hz, sampleRate above 0.
    static Biquad lowPass (double f0, double q, double sampleRate) noexcept;
    static Biquad highPass (double f0, double q, double sampleRate) noexcept;
    static Biquad bandPass (double f0, double q, double sampleRate) noexcept; // 0 dB peak
};

// One sounding hit.
struct Hit
{
    bool active = false;
    float t = 0.0f;        // seconds since the hit started
    float velocity = 1.0f; // 0..1
    float fade = 1.0f;     // fade-out gain, 1 while not fading
    float fadeRate = 0.0f; // taken off `fade` per sample; 0 = not fading
    double phase[6] {};    // oscillator phases in cycles
    Biquad filter[2];      // noise filters, applied 0 then 1

    // The voice's exponential decays at the current t, carried from sample
    // to sample by a factor for the step t actually took (which changes only
    // when t crosses a power of two), and recomputed from t whenever the
    // voice's time constants change: [0] the pitch (or noise) sweep, [1] the
    // decay set by the Decay control, [2] the snare's body.
    double env[3] { 1.0, 1.0, 1.0 };
    double envStep[3] { 1.0, 1.0, 1.0 };
    float stepOfEnvStep = 0.0f; // the step of t envStep was made for; 0 = none

    void reset() noexcept { *this = Hit {}; }
};

class Engine
{
public:
    Engine() noexcept;

    // Sets the sample rate (above 0) and silences every hit. The parameter
    // snapshot, the noise state and the activity levels are kept.
    void prepare (double sampleRate) noexcept;

    // Writes (does not add) numSamples (> 0) samples to left and, when it is
    // not null, to right, advancing every active hit; then decays `activity`.
    void render (float* left, float* right, int numSamples) noexcept;

    // Starts a hit of voice 0..7: the closed hat chokes the open hat, the
    // voice's older slot is reused and the other one fades, the noise filters
    // are designed from the current snapshot.
    void startHit (int voice, float velocity) noexcept;

    // One sample of an active hit of `voice`, already scaled by the hit's
    // velocity and fade; advances the hit and may end it. Uses the per-block
    // values of the last render call (or updateBlockValues).
    float voiceSample (int voice, Hit& hit) noexcept;

    // Brings the values that stay fixed over a render call (tune ratios, time
    // constants, pan gains, output gain) up to date with the snapshot; the
    // envelopes of a voice whose time constants changed are recomputed.
    void updateBlockValues() noexcept;

    // Shared noise source: 32-bit xorshift, -1..1.
    float nextNoise() noexcept
    {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return (float) noise * (1.0f / 2147483648.0f) - 1.0f;
    }

    float activity[numVoices] {}; // per voice 0..1, halves every 80 ms

    // Parameter snapshot, copied in at the start of each block.
    VoiceParams voice[numVoices];
    float swing = 0.0f;
    float accent = 0.5f;
    float drive = 0.2f;
    float volume = -6.0f; // dB
    bool sequencerOn = true;

    float sampleRate = 48000.0f;
    float invSampleRate = 1.0f / 48000.0f;

    Hit hits[numHits]; // voice v owns slots 2v (A) and 2v + 1 (B)

    std::uint32_t noise = 625341585u;

    // The snapshot a new engine starts from.
    static const VoiceParams defaultVoices[numVoices];

private:
    struct BlockValues
    {
        float ratio = 1.0f;       // 2^(tune / 12)
        float decayStart = 0.0f;  // t where the Decay envelope starts falling
        float endTime = 0.0f;     // the hit ends after the first sample past it
        float gainLeft = 0.0f;    // level times the pan gains
        float gainRight = 0.0f;
        double timeConstants[3] {}; // of env[0..2]; 0 where unused
    };

    BlockValues blockValues[numVoices];
    VoiceParams applied[numVoices]; // the snapshot blockValues were made from
    float appliedDrive = 0.0f, appliedVolume = 0.0f;
    bool valuesStale = true;

    float driveGain = 1.0f;  // k
    float outputGain = 1.0f; // 1.4142 g / sqrt (k)

    void setEnvelopes (int voice, Hit& hit) const noexcept;

    template <int voice>
    float hitSample (Hit& hit) noexcept;

    template <int voice>
    void mixVoice (float& sumL, float& sumR) noexcept;
};

} // namespace drums
