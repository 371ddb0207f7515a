#include "tests/e2e/AudioChecks.h"

#include "tests/e2e/Analysis.h"
#include "tests/e2e/Signals.h"
#include "tests/e2e/Text.h"

#include <cmath>
#include <sstream>

namespace vellmark::e2e
{

namespace
{
constexpr double rate = Session::sampleRate;

int frames (double seconds)
{
    return (int) std::lround (seconds * rate);
}

// Collects the findings of one judgement; it passes when every condition
// held.
struct Findings
{
    bool passed = true;
    std::ostringstream text;

    void measured (const std::string& what, bool ok)
    {
        if (text.tellp() > 0)
            text << "; ";
        text << what << (ok ? "" : " [NOT AS EXPECTED]");
        passed = passed && ok;
    }

    Verdict verdict() const { return { passed, text.str() }; }
};
} // namespace

// "Warm Tape": tape shaper tanh (0.8 u) after 12 dB of drive, tone 0.45,
// mix 1, auto level on. A 750 Hz tone at half scale reaches the shaper at
// 1.59: its peaks flatten (the crest factor falls from the sine's 1.41) and
// odd harmonics appear. The expected values are those of the shaper alone on
// the tone; the tone tilt (±0.9 dB around 800 Hz) and the 11 kHz low-pass
// after it move them a little. Auto level brings the loudness back to the
// input's.
AudioCheck driveCheck()
{
    constexpr double frequency = 750.0;
    constexpr float amplitude = 0.5f;
    const float gain = 0.8f * std::pow (10.0f, 12.0f / 20.0f);
    const int length = frames (1.0);

    AudioCheck check;
    check.what = "drive-tone";
    check.signal = sine (frequency, amplitude, length, rate);
    check.frames = length + frames (0.1);
    check.judge = [signal = check.signal, frequency, gain] (const Stereo& recorded)
    {
        // Well past the auto level's settling (about 75 ms).
        const int from = frames (0.5), count = 1 << 14;
        const auto clean = span (signal.left, from, count);

        std::vector<float> shaped (signal.left.begin() + from, signal.left.begin() + from + count);
        for (auto& s : shaped)
            s = std::tanh (gain * s);
        const auto expected = span (shaped, 0, count);

        const float cleanHarmonics = harmonicsDb (clean, frequency, 9, rate);
        const float expectedHarmonics = harmonicsDb (expected, frequency, 9, rate);
        const float cleanCrest = crestFactor (clean);
        const float expectedCrest = crestFactor (expected);

        Findings f;
        for (const auto* channel : { &recorded.left, &recorded.right })
        {
            const auto out = span (*channel, from + roundTrip, count);
            const float loudness = toDb (rms (out) / rms (clean));
            const float harmonics = harmonicsDb (out, frequency, 9, rate);
            const float crest = crestFactor (out);

            f.measured (std::string (channel == &recorded.left ? "left" : "right") + ": loudness "
                            + decimals (loudness, 1) + " dB against the input (auto level: 0)",
                        std::abs (loudness) < 1.5f);
            f.measured ("harmonics " + decimals (harmonics, 1) + " dB against the fundamental (clean tone "
                            + decimals (cleanHarmonics, 1) + ", shaper alone " + decimals (expectedHarmonics, 1) + ")",
                        std::abs (harmonics - expectedHarmonics) < 4.0f);
            f.measured ("crest factor " + decimals (crest, 2) + " (clean tone " + decimals (cleanCrest, 2)
                            + ", shaper alone " + decimals (expectedCrest, 2) + ")",
                        crest < 0.95f * cleanCrest && std::abs (crest - expectedCrest) < 0.08f);
        }
        return f.verdict();
    };
    return check;
}

// "Surf Spring": spring type, decay 2.5 s, mix 0.4 (dry at full level, wet
// at 0.8). After half a second of noise (all frequencies at once: a single
// tone would sit on or between the springs' resonances as their delay swings)
// the dry path ends at once and the springs ring on, falling by 60 dB in the
// decay time: 19 dB between 0.2 s and 1.0 s after the noise (somewhat more,
// as the springs' tone filters damp the highs faster).
AudioCheck springCheck()
{
    constexpr double decay = 2.5;
    const int burstLength = frames (0.5);

    AudioCheck check;
    check.what = "spring-noise";
    check.signal = noise (0.3f, burstLength, 4);
    check.frames = burstLength + frames (1.6);
    check.judge = [burstLength, input = check.signal.left] (const Stereo& recorded)
    {
        const int stop = burstLength + roundTrip;
        const float played = rms (span (input, 0, burstLength));
        const double expectedFall = 60.0 * 0.8 / decay;

        Findings f;
        for (const auto* channel : { &recorded.left, &recorded.right })
        {
            const float during = toDb (rms (span (*channel, stop - frames (0.2), frames (0.2))) / played);
            const float early = toDb (rms (span (*channel, stop + frames (0.1), frames (0.2))) / played);
            const float late = toDb (rms (span (*channel, stop + frames (0.9), frames (0.2))) / played);

            f.measured (std::string (channel == &recorded.left ? "left" : "right") + ": during the noise "
                            + decimals (during, 1) + " dB against the input",
                        during > -6.0f);
            f.measured ("0.1-0.3 s after it " + decimals (early, 1) + " dB", early > -25.0f);
            f.measured ("0.9-1.1 s after it " + decimals (late, 1) + " dB (a fall of " + decimals (early - late, 1)
                            + " dB, expected " + decimals (expectedFall, 1) + ")",
                        late > -50.0f && early - late > expectedFall - 7.0 && early - late < expectedFall + 10.0);
        }
        return f.verdict();
    };
    return check;
}

namespace
{
// "Funk Quack": band-pass at 450 Hz, envelope 0.7, speed 0.85, no LFO. The
// envelope follower raises the cutoff by up to 0.7 x 5 octaves with the
// playing level. Mean cutoff (log2 Hz) it sets over input[from, from + count),
// from the follower's rules, starting at rest.
double expectedCutoffOctaves (const std::vector<float>& input, int from, int count)
{
    constexpr double cutoff = 450.0, envelope = 0.7, speed = 0.85;
    auto coefficient = [] (double seconds) { return 1.0 - std::exp (-1.0 / (seconds * rate)); };
    const double attack = coefficient (0.03 - 0.028 * speed);
    const double release = coefficient (0.5 - 0.44 * speed);
    const double glide = coefficient (0.0015);

    double level = 0.0, modulation = 0.0, sum = 0.0;
    for (int i = 0; i < from + count; ++i)
    {
        const double d = std::min (1.0, 3.0 * std::abs (input[(size_t) i]));
        level += (d - level) * (d > level ? attack : release);
        modulation += (level * envelope * 5.0 - modulation) * glide;
        if (i >= from)
            sum += std::log2 (cutoff) + modulation;
    }
    return sum / count;
}
} // namespace

AudioCheck sweepCheck()
{
    const int part = frames (1.0);

    AudioCheck check;
    check.what = "sweep-noise";
    check.signal = joined ({ noise (0.02f, part, 1), noise (0.5f, part, 2) });
    check.frames = 2 * part + frames (0.1);
    check.judge = [part, input = check.signal.left] (const Stereo& recorded)
    {
        const int skip = frames (0.25), count = part - skip;
        const double quietExpected = expectedCutoffOctaves (input, skip, count);
        const double loudExpected = expectedCutoffOctaves (input, part + skip, count);

        Findings f;
        for (const auto* channel : { &recorded.left, &recorded.right })
        {
            const auto quiet = powerSpectrum (span (*channel, roundTrip + skip, count), 10);
            const auto loud = powerSpectrum (span (*channel, roundTrip + part + skip, count), 10);
            const double quietCentre = std::log2 (bandCentre (quiet, 50.0, 20000.0, rate));
            const double loudCentre = std::log2 (bandCentre (loud, 50.0, 20000.0, rate));

            f.measured (std::string (channel == &recorded.left ? "left" : "right") + ": quiet noise centred at "
                            + decimals (std::exp2 (quietCentre), 0) + " Hz (expected "
                            + decimals (std::exp2 (quietExpected), 0) + ")",
                        std::abs (quietCentre - quietExpected) < 0.5);
            f.measured ("loud noise at " + decimals (std::exp2 (loudCentre), 0) + " Hz (expected "
                            + decimals (std::exp2 (loudExpected), 0) + ")",
                        std::abs (loudCentre - loudExpected) < 0.5);
            f.measured ("moved " + decimals (loudCentre - quietCentre, 2) + " octaves", loudCentre - quietCentre > 2.0);
        }
        return f.verdict();
    };
    return check;
}

// "Slapback": free time 95 ms, no feedback, mix 0.45 (dry at full level,
// wet at 0.9), width 0.3, wow 0.1. A burst on the left input comes back dry
// after the round trip, then once more 95 ms (4560 samples) plus the two
// samples of the delay's read distance later, give or take the wow's swing
// (0.12 ms, 6 samples), at 0.9 x (1 + 0.3) / 2 = 0.585 of the dry level on
// the left (the right line hears nothing).
AudioCheck echoCheck()
{
    constexpr int burstLength = 240;
    constexpr int expectedDelay = 95 * 48 + 2, swing = 8;
    constexpr float expectedLevel = 0.9f * (1.0f + 0.3f) / 2.0f;

    AudioCheck check;
    check.what = "echo-burst";

    // Noise averaged over 12 samples (nothing much above 4 kHz), so that the
    // delay line's interpolation between samples leaves it as it is.
    const auto raw = noise (1.0f, burstLength + 12, 3);
    Stereo burst = silence (burstLength);
    for (int i = 0; i < burstLength; ++i)
        for (int k = 0; k < 12; ++k)
            burst.left[(size_t) i] += raw.left[(size_t) (i + k)] / 12.0f * 1.5f;
    check.signal = burst;
    check.frames = frames (0.4);
    check.judge = [burst] (const Stereo& recorded)
    {
        const auto reference = span (burst.left, 0, burstLength);
        const auto left = span (recorded.left, 0, recorded.size());
        const auto dry = align (left, reference, 0, 4 * Session::blockSize);
        const auto echo = align (left, reference, dry.delay + expectedDelay - 500, dry.delay + expectedDelay + 500);
        const float level = gainAt (left, reference, echo.delay) / gainAt (left, reference, dry.delay);
        const int periodOffset = dry.delay % Session::blockSize;

        Findings f;
        f.measured ("dry after " + std::to_string (dry.delay) + " samples (correlation " + decimals (dry.correlation, 2)
                        + ", expected a whole number of JACK periods)",
                    dry.correlation > 0.9f && (periodOffset <= 2 || periodOffset >= Session::blockSize - 2));
        f.measured ("echo " + std::to_string (echo.delay - dry.delay) + " samples later (expected "
                        + std::to_string (expectedDelay) + " ± " + std::to_string (swing) + ", correlation "
                        + decimals (echo.correlation, 2) + ")",
                    std::abs (echo.delay - dry.delay - expectedDelay) <= swing && echo.correlation > 0.8f);
        f.measured ("at " + decimals (level, 3) + " of the dry level (expected " + decimals (expectedLevel, 3) + ")",
                    std::abs (level / expectedLevel - 1.0f) < 0.2f);
        return f.verdict();
    };
    return check;
}

} // namespace vellmark::e2e
