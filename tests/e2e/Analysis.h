#pragma once

// Measurements on recorded audio.

#include <cstddef>
#include <vector>

namespace vellmark::e2e
{

// A stretch of one channel: `count` samples from `start` (clipped to the data).
struct Span
{
    const float* data = nullptr;
    int size = 0;
};

Span span (const std::vector<float>& samples, int start, int count);

float rms (Span s);
float peak (Span s);

// Peak over RMS; 0 for silence.
float crestFactor (Span s);

// Amplitude of the sine at `frequency` in the span (Hann window).
float toneAmplitude (Span s, double frequency, double sampleRate);

// Power of harmonics 2 … `highest` over the power of the fundamental, in dB.
float harmonicsDb (Span s, double fundamental, int highest, double sampleRate);

// Where `reference` sits in `s`: the delay in samples (0 … maxDelay) at which
// their correlation is largest, with that correlation normalised to −1 … 1.
struct Alignment
{
    int delay = -1;
    float correlation = 0.0f;
};
Alignment align (Span s, Span reference, int minDelay, int maxDelay);

// Averaged power spectrum (Hann-windowed frames of 2^order samples, half
// overlapping), one value per bin from 0 to the Nyquist frequency.
std::vector<float> powerSpectrum (Span s, int order);

// Share of the power between `low` and `high` Hz.
float bandShare (const std::vector<float>& spectrum, double low, double high, double sampleRate);

// Centre of the strongest band between `low` and `high` Hz: the geometric
// mean of the frequencies where the spectrum, averaged over a third of an
// octave, falls to half the power of its peak on either side. For a band-pass
// filter on white noise this is the filter's centre frequency.
double bandCentre (const std::vector<float>& spectrum, double low, double high, double sampleRate);

// Gain of `reference` in `s` at `delay`: the least-squares factor.
float gainAt (Span s, Span reference, int delay);

float toDb (float gain);

} // namespace vellmark::e2e
