// The plate, hall and shimmer types: an eight-line feedback delay network.
// Each channel's input is smeared by four allpass diffusers; the eight lines
// are read at slowly swinging distances, damped, scaled for the decay time,
// mixed by an orthogonal Hadamard matrix, fed the diffused inputs, softly
// limited and written back. Shimmer adds an octave-up pitch shifter in a
// feedback path around the network. Freeze lifts the lines' loss and damping.

#include "spring/Coefficients.h"
#include "spring/FastSine.h"
#include "spring/Hadamard.h"
#include "spring/ReverbEngine.h"

#include <algorithm>
#include <cmath>

namespace vellmark::reverb
{
namespace
{
constexpr float plateLengths[Engine::numLines] = { 0.0113f, 0.0149f, 0.0187f, 0.0221f, 0.0269f, 0.0313f, 0.0359f, 0.0417f };
constexpr float hallLengths[Engine::numLines] = { 0.0293f, 0.0371f, 0.0419f, 0.0533f, 0.0617f, 0.0719f, 0.0831f, 0.0973f };

// Line inputs pass unchanged below 1.5 and bend smoothly towards 2 above it.
inline float softLimit (float v) noexcept
{
    const auto magnitude = std::abs (v);

    if (magnitude < 1.5f)
        return v;

    const auto limited = 1.5f + 0.5f * std::tanh (2.0f * (magnitude - 1.5f));
    return v < 0.0f ? -limited : limited;
}

// One allpass diffuser stage on a line used as a plain delay.
inline float diffuse (pedal::Line& d, float x, float g) noexcept
{
    const auto y = d.buffer[(size_t) d.writeIndex] - g * x;
    d.write (x + g * y);
    return y;
}
} // namespace

Engine::NetworkBlock Engine::makeNetworkBlock (const Params& p, float decay) const noexcept
{
    const auto sr = sampleRate;
    const auto plate = p.type == 1;
    const auto* lengths = plate ? plateLengths : hallLengths;

    NetworkBlock nb;

    for (int i = 0; i < numLines; ++i)
    {
        nb.gain[i] = std::pow (10.0f, -3.0f * lengths[i] / decay); // -60 dB after `decay` seconds
        nb.base[i] = lengths[i] * sr;
        nb.phaseStep[i] = kModHz[i] / sr;
    }

    nb.depth = p.mod * 0.0009f * sr;
    nb.kDamp = onePole (std::min (0.45f * sr, 1500.0f * std::pow (10.0f, p.tone)), sr);
    nb.g = plate ? 0.68f : 0.55f;
    nb.kShimmer = onePole (250.0f, sr);
    nb.window = 0.05f * sr;
    nb.windowStep = 1.0f / nb.window;
    nb.shimmer = p.type == 3;
    return nb;
}

void Engine::runNetwork (float* left, float* right, int n, const Block& b, const NetworkBlock& nb) noexcept
{
    // The stages run one after another over the chunk. Every value is what a
    // sample-by-sample run gives (the input stage does not depend on the
    // network, and the freeze smoother does not depend on the audio), and the
    // network's own loop is left short.
    auto* workL = work[0].data();
    auto* workR = work[1].data();

    for (int i = 0; i < n; ++i)
        inputSample (left[i], right != nullptr ? right[i] : left[i], b, workL[i], workR[i]);

    // Read distances of every line and sample, and the freeze amount each
    // sample sees (as the output stage's smoother will have left it).
    auto* distances = modulation.data();
    auto* frozen = freezeTrack.data();

    for (int i = 0; i < n; ++i)
        modulate (distances + i * numLines, nb);

    auto f = freezeAmount;
    for (int i = 0; i < n; ++i)
    {
        frozen[i] = f;
        f += (b.freezeTarget - f) * b.k20;
    }

    // The shimmer's window phases and head weights do not depend on the audio
    // either: all of them first, the weights as vector code.
    if (nb.shimmer)
        windShimmer (n, nb);

    for (int i = 0; i < n; ++i)
    {
        networkSample (workL[i], workR[i], distances + i * numLines, frozen[i], nb);

        if (nb.shimmer)
            shimmerOut = shimmerSample ((workL[i] + workR[i]) * 0.5f, i, nb);
    }

    for (int i = 0; i < n; ++i)
        outputSample (left, right, i, workL[i], workR[i], b);
}

void Engine::modulate (float* distance, const NetworkBlock& nb) noexcept
{
    // All eight lines side by side; the loop writes only locals, so it runs
    // as vector code.
    float phase[numLines];

    for (int i = 0; i < numLines; ++i)
        phase[i] = lfoPhase[i];

    for (int i = 0; i < numLines; ++i)
    {
        const auto advanced = phase[i] + nb.phaseStep[i];
        phase[i] = advanced - (float) (int) advanced; // minus 1 once it reaches 1
        distance[i] = nb.base[i] + 2.0f + nb.depth * sin2pi (phase[i]);
    }

    for (int i = 0; i < numLines; ++i)
        lfoPhase[i] = phase[i];
}

void Engine::networkSample (float& xL, float& xR, const float* distance, float frozen, const NetworkBlock& nb) noexcept
{
    auto inL = xL;
    auto inR = xR;

    if (nb.shimmer)
    {
        const auto back = (1.0f - frozen) * shimmerOut;
        inL += back;
        inR += back;
    }

    for (int s = 0; s < numDiffuserStages; ++s)
    {
        inL = diffuse (diffusers[0][s], inL, nb.g);
        inR = diffuse (diffusers[1][s], inR, nb.g);
    }

    // The write index still points at the slot this sample will fill.
    float t[numLines], y[numLines];

    for (int i = 0; i < numLines; ++i)
        t[i] = lines[i].read (distance[i]);

    for (int i = 0; i < numLines; ++i)
    {
        damping[i] += (t[i] - damping[i]) * nb.kDamp;
        y[i] = (nb.gain[i] + frozen * (1.0f - nb.gain[i])) * (damping[i] + frozen * (t[i] - damping[i]));
    }

    hadamard8 (y);

    const float injected[2] = { 0.5f * inL, 0.5f * inR };

    for (int i = 0; i < numLines; ++i)
    {
        // Signs + + - - + + - - over the pairs (left, right).
        const auto sign = (i & 2) != 0 ? -1.0f : 1.0f;
        lines[i].write (softLimit (y[i] + sign * injected[i & 1]));
    }

    xL = 0.42f * (t[0] - t[2] + t[4] - t[6]);
    xR = 0.42f * (t[1] - t[3] + t[5] - t[7]);
}

void Engine::windShimmer (int n, const NetworkBlock& nb) noexcept
{
    auto* q1 = shimmerTrack.data();
    auto* q2 = q1 + chunkSize();
    auto* weight1 = q2 + chunkSize();
    auto* weight2 = weight1 + chunkSize();

    for (int i = 0; i < n; ++i)
    {
        shimmerPhase += nb.windowStep;
        if (shimmerPhase >= 1.0f)
            shimmerPhase -= 1.0f;

        q1[i] = shimmerPhase;
        q2[i] = shimmerPhase + 0.5f;
        if (q2[i] >= 1.0f)
            q2[i] -= 1.0f;
    }

    // sin^2 (pi q) of each head's phase.
    for (int i = 0; i < n; ++i)
    {
        const auto s1 = sin2pi (0.5f * q1[i]);
        const auto s2 = sin2pi (0.5f * q2[i]);
        weight1[i] = s1 * s1;
        weight2[i] = s2 * s2;
    }
}

float Engine::shimmerSample (float mid, int i, const NetworkBlock& nb) noexcept
{
    const auto length = (int) shimmerBuffer.size();
    const auto mask = length - 1;

    shimmerBuffer[(size_t) (shimmerWrite & mask)] = mid;
    shimmerWrite = (shimmerWrite + 1) & mask;
    const auto w = (float) shimmerWrite;

    // Two read heads half a window apart, each sweeping from W + 2 to 2
    // samples behind the write position (twice the writing speed: an octave
    // up) and faded with sin^2 of its phase, so a head is silent as it jumps.
    auto head = [&] (float q, float weight)
    {
        auto position = w - ((1.0f - q) * nb.window + 2.0f);
        while (position < 0.0f)
            position += (float) length;

        const auto k = (int) position;
        const auto frac = position - (float) k;
        const auto value = shimmerBuffer[(size_t) (k & mask)] * (1.0f - frac)
                         + shimmerBuffer[(size_t) ((k + 1) & mask)] * frac;
        return value * weight;
    };

    const auto chunk = (size_t) chunkSize();
    const auto* track = shimmerTrack.data() + i;
    const auto out = head (track[0], track[2 * chunk]) + head (track[chunk], track[3 * chunk]);

    shimmerHighpass += (out - shimmerHighpass) * nb.kShimmer;
    return (out - shimmerHighpass) * 0.32f;
}

} // namespace vellmark::reverb
