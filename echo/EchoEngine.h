#pragma once

// The delay engine of Vellmark Echo: two circular lines read with wow and
// flutter, a feedback path with a per-mode tone low-pass, high-pass and
// saturator, hold, ping-pong, stereo width, the dry/wet law, the output level
// and a bypass that lets the echoes ring out.

#include "pedal/Line.h"

namespace vellmark::echo
{

// The modes, in the order of the "mode" choices.
enum Mode : int
{
    analog = 0,
    tape = 1,
    clean = 2,
    pingPong = 3
};

// One block's settings, read once from the parameters.
struct Controls
{
    int mode = analog;        // anything but tape, clean or ping-pong plays as analog
    float delayMs = 375.0f;   // free or tempo-synced time, limited to 5 … 2500 ms by the engine
    float feedback = 0.45f;   // 0 … 1.1
    float tone = 0.5f;        // 0 … 1
    float wow = 0.3f;         // depth of wow and flutter, 0 … 1
    float width = 1.0f;       // 0 … 1.5
    float mix = 0.35f;        // 0 … 1
    float outputDb = 0.0f;    // output level
    bool hold = false;
    bool bypass = false;
};

// What sets one mode apart.
struct ModeRow
{
    float toneBase;      // Hz at tone 0
    float toneRatio;     // the tone cutoff is base × ratio^tone
    float lowCutHz;      // high-pass in the feedback path
    float wowMs;         // wow depth at wow 1
    float glideSeconds;  // how fast the delay time follows a change
};

struct Engine
{
    float sampleRate = 48000.0f;
    bool snap = true;             // the next block starts the delay and every smoothed value at its target
    float delaySamples = 0.0f;    // after the glide
    float wowPhase = 0.0f;        // cycles, 0 ≤ phase < 1
    float flutterPhase = 0.25f;
    float feedbackAmount = 0.0f;
    float mixAmount = 0.0f;
    float widthAmount = 0.0f;
    float inputGain = 1.0f;       // 0 while held or bypassed
    float holdAmount = 0.0f;
    float outputGain = 1.0f;      // linear
    float engaged = 1.0f;         // 1 on, 0 bypassed
    pedal::Line lineL;
    pedal::Line lineR;
    float toneState[2] {};
    float lowCutState[2] {};

    // Sizes both lines for 2.7 s at this rate and clears them; the next block
    // starts the delay and every smoothed value at its target. The wow and
    // flutter phases carry on. Not for the audio thread.
    void prepare (double newSampleRate);

    bool isPrepared() const noexcept { return lineL.size() > 4 && lineR.size() > 4; }

    // Processes one block in place. `right` is nullptr for a mono output: the
    // right line still runs on the left input, only the left result is
    // written. Call only once prepared.
    void process (float* left, float* right, int numSamples, const Controls& controls) noexcept;

    static const ModeRow& modeRow (int mode) noexcept;

    static float satAnalog (float x) noexcept;
    static float satTape (float x) noexcept;
    static float satClean (float x) noexcept;

private:
    template <typename Saturator, bool crossFeed>
    void run (float* left, float* right, int numSamples, const Controls& controls, Saturator saturate) noexcept;
};

} // namespace vellmark::echo
