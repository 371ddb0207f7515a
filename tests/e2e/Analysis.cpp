/*
 * Measurement helpers for end-to-end tests over float sample vectors. Span gives a clamped view,
 * on which the level, tone-amplitude, harmonic-ratio, delay-search and gain functions work.
 * powerSpectrum averages Hann-windowed frames into a one-sided power spectrum. bandShare and
 * bandCentre take that vector and derive the bin width from its length: n bins span sampleRate /
 * (2 (n − 1)) Hz each.
 */
#include "tests/e2e/Analysis.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace vellmark::e2e
{

Span span (const std::vector<float>& samples, int start, int count)
{
    const int size = (int) samples.size();
    start = std::clamp (start, 0, size);
    // Out-of-range requests shrink instead of failing: with 100 samples, a start of 90 and a count
    // of 50 give 10 samples, and a negative start becomes 0.
    count = std::clamp (count, 0, size - start);
    return { samples.data() + start, count };
}

float rms (Span s)
{
    double sum = 0.0;
    for (int i = 0; i < s.size; ++i)
        sum += (double) s.data[i] * s.data[i];
    // An empty span gives 0 instead of dividing by zero, and crestFactor relies on this for
    // silence.
    return s.size > 0 ? (float) std::sqrt (sum / s.size) : 0.0f;
}

float peak (Span s)
{
    float p = 0.0f;
    for (int i = 0; i < s.size; ++i)
        p = std::max (p, std::abs (s.data[i]));
    return p;
}

float crestFactor (Span s)
{
    const float r = rms (s);
    return r > 0.0f ? peak (s) / r : 0.0f;
}

float toneAmplitude (Span s, double frequency, double sampleRate)
{
    // Goertzel over the windowed span; a Hann window halves the amplitude.
    const double w = 2.0 * M_PI * frequency / sampleRate;
    const double coefficient = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < s.size; ++i)
    {
        // Dividing by s.size rather than s.size − 1 makes this the periodic Hann window.
        const double window = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / s.size);
        const double s0 = s.data[i] * window + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A sine of amplitude A over whole cycles gives a DFT magnitude of A·N/2, which the window
    // halves to A·N/4, so multiplying by 4/N returns A. The max with 0 absorbs rounding below
    // zero.
    return s.size > 0 ? (float) (std::sqrt (std::max (power, 0.0)) * 4.0 / s.size) : 0.0f;
}

float harmonicsDb (Span s, double fundamental, int highest, double sampleRate)
{
    const double f = toneAmplitude (s, fundamental, sampleRate);
    double h = 0.0;
    // Harmonics stop below Nyquist: a 1 kHz fundamental at 48 kHz with highest 30 measures k from
    // 2 to 23.
    for (int k = 2; k <= highest && k * fundamental < sampleRate / 2; ++k)
    {
        const double a = toneAmplitude (s, k * fundamental, sampleRate);
        h += a * a;
    }
    // This is the power ratio of harmonics to fundamental, negative when the harmonics are weaker;
    // the 1e-20 terms keep silence finite.
    return 10.0f * (float) std::log10 ((h + 1e-20) / (f * f + 1e-20));
}

Alignment align (Span s, Span reference, int minDelay, int maxDelay)
{
    double referenceEnergy = 0.0;
    for (int i = 0; i < reference.size; ++i)
        referenceEnergy += (double) reference.data[i] * reference.data[i];

    Alignment best;
    for (int d = std::max (0, minDelay); d <= maxDelay && d + reference.size <= s.size; ++d)
    {
        double cross = 0.0, energy = 0.0;
        for (int i = 0; i < reference.size; ++i)
        {
            cross += (double) s.data[d + i] * reference.data[i];
            energy += (double) s.data[d + i] * s.data[d + i];
        }
        // This is the normalised correlation, between −1 and 1. Zero energy in either span scores
        // 0.
        const double c = (energy > 0.0 && referenceEnergy > 0.0) ? cross / std::sqrt (energy * referenceEnergy) : 0.0;
        // The strict comparison keeps the earliest delay when scores tie.
        if (best.delay < 0 || c > best.correlation)
            best = { d, (float) c };
    }
    return best;
}

std::vector<float> powerSpectrum (Span s, int order)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> frame ((size_t) size * 2);
    std::vector<float> sum ((size_t) size / 2 + 1, 0.0f);
    int frames = 0;

    // Frames overlap by half. A span shorter than one frame gives no frames, and all bins then
    // stay 0.
    for (int start = 0; start + size <= s.size; start += size / 2, ++frames)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = s.data[start + i] * (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * i / size));
        // The frame buffer is twice the FFT size because JUCE's frequency-only transform needs
        // that room. The result holds magnitudes, which are squared into power below.
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);
        for (size_t b = 0; b < sum.size(); ++b)
            sum[b] += frame[b] * frame[b];
    }

    for (auto& v : sum)
        v /= (float) std::max (frames, 1);
    return sum;
}

namespace
{
int binOf (double frequency, size_t bins, double sampleRate)
{
    // Here bins = size / 2 + 1, so order 12 at 48 kHz gives 2049 bins of 11.72 Hz each.
    const double binWidth = sampleRate / (2.0 * (double) (bins - 1));
    return std::clamp ((int) std::lround (frequency / binWidth), 0, (int) bins - 1);
}
} // namespace

float bandShare (const std::vector<float>& spectrum, double low, double high, double sampleRate)
{
    const int a = binOf (low, spectrum.size(), sampleRate);
    const int b = binOf (high, spectrum.size(), sampleRate);
    double inBand = 0.0, total = 0.0;
    // Starting at bin 1 leaves DC out of both the band and the total.
    for (int i = 1; i < (int) spectrum.size(); ++i)
    {
        total += spectrum[(size_t) i];
        if (i >= a && i <= b)
            inBand += spectrum[(size_t) i];
    }
    return total > 0.0 ? (float) (inBand / total) : 0.0f;
}

double bandCentre (const std::vector<float>& spectrum, double low, double high, double sampleRate)
{
    const auto bins = spectrum.size();
    const double binWidth = sampleRate / (2.0 * (double) (bins - 1));
    const int a = std::max (1, binOf (low, bins, sampleRate));
    const int b = binOf (high, bins, sampleRate);

    // A third of an octave around each bin: from f / 2^(1/6) to f * 2^(1/6).
    std::vector<double> smooth (bins, 0.0);
    for (int i = a; i <= b; ++i)
    {
        const double f = i * binWidth;
        const int from = std::max (1, binOf (f / 1.1225, bins, sampleRate));
        const int to = binOf (f * 1.1225, bins, sampleRate);
        double sum = 0.0;
        for (int j = from; j <= to; ++j)
            sum += spectrum[(size_t) j];
        smooth[(size_t) i] = sum / (to - from + 1);
    }

    // The peak is taken from the smoothed curve, so a single spiky bin cannot set the half-power
    // level alone.
    const int top = (int) (std::max_element (smooth.begin() + a, smooth.begin() + b + 1) - smooth.begin());
    const double half = smooth[(size_t) top] * 0.5;

    // The half-power crossing between bin i (above half) and its neighbour
    // j, interpolated linearly.
    auto crossing = [&] (int i, int j)
    {
        const double above = smooth[(size_t) i], next = smooth[(size_t) j];
        // The clamp avoids dividing by zero when both neighbours are equal.
        return i + (j - i) * (above - half) / std::max (above - next, 1e-30);
    };

    int below = top, above = top;
    while (below > a && smooth[(size_t) below - 1] > half)
        --below;
    while (above < b && smooth[(size_t) above + 1] > half)
        ++above;
    // An edge that runs into the search limits is taken as that bin itself, without interpolation.
    const double lowerEdge = below > a ? crossing (below, below - 1) : below;
    const double upperEdge = above < b ? crossing (above, above + 1) : above;
    // The centre is the geometric mean of the two edges: edges at bins 40 and 90 give bin 60,
    // times the bin width.
    return std::sqrt (lowerEdge * upperEdge) * binWidth;
}

float gainAt (Span s, Span reference, int delay)
{
    double cross = 0.0, energy = 0.0;
    for (int i = 0; i < reference.size && delay + i < s.size; ++i)
    {
        cross += (double) s.data[delay + i] * reference.data[i];
        energy += (double) reference.data[i] * reference.data[i];
    }
    // This is the least-squares gain of s against the reference at that delay: an output of half
    // the reference returns 0.5. Samples past the end of s are left out of both sums.
    return energy > 0.0 ? (float) (cross / energy) : 0.0f;
}

float toDb (float gain)
{
    // The floor makes zero or negative gains read as −200 dB instead of infinity or NaN.
    return 20.0f * std::log10 (std::max (gain, 1e-10f));
}

} // namespace vellmark::e2e
