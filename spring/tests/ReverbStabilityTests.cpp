// Every preset, pushed to the longest decay and the deepest modulation, on
// 30 s of full-scale noise at a low and a high sample rate: the output stays
// finite and bounded, and dies away once the input is silent. Frozen tails
// of every type stay bounded too.

#include "spring/SpringProcessor.h"
#include "spring/tests/ReverbTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int block = 512;

void set (SpringProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

struct LongRun
{
    SpringProcessor processor;
    double rate;
    juce::AudioBuffer<float> buffer { 2, block };
    juce::MidiBuffer midi;
    juce::Random random { 99 };

    LongRun (int program, double sampleRate) : rate (sampleRate)
    {
        processor.setCurrentProgram (program);
        set (processor, "decay", 20.0f);
        set (processor, "mod", 1.0f);
        processor.prepareToPlay (rate, block);
    }

    struct Result
    {
        float peak = 0.0f;      // largest output magnitude, NaN when a sample was not finite
        float lastPeak = 0.0f;  // the same over the last second
        double lastLevel = 0.0; // RMS of the last second
    };

    // Runs `seconds` of full-scale noise, or of silence.
    Result play (double seconds, bool loud)
    {
        const auto blocks = (int) std::ceil (seconds * rate / block);
        const auto lastSecond = (int) std::ceil (rate / block);
        Result r;
        double sum = 0.0;
        long count = 0;

        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, loud ? random.nextFloat() * 2.0f - 1.0f : 0.0f);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* x = buffer.getReadPointer (ch);
                for (int i = 0; i < block; ++i)
                {
                    if (! std::isfinite (x[i]))
                    {
                        r.peak = std::numeric_limits<float>::quiet_NaN();
                        return r;
                    }

                    r.peak = std::max (r.peak, std::abs (x[i]));
                    if (b >= blocks - lastSecond)
                    {
                        r.lastPeak = std::max (r.lastPeak, std::abs (x[i]));
                        sum += (double) x[i] * x[i];
                        ++count;
                    }
                }
            }
        }

        r.lastLevel = std::sqrt (sum / (double) std::max (1L, count));
        return r;
    }
};
} // namespace

TEST (ReverbStability, EveryPresetAtLongestDecayStaysBoundedAndDiesAway)
{
    const SpringProcessor reference;

    for (double rate : { 48000.0, 192000.0 })
    {
        for (int program = 0; program < (int) reference.getPresets().size(); ++program)
        {
            SCOPED_TRACE (testing::Message() << reference.getPresets()[(size_t) program].name << " at " << rate << " Hz");
            LongRun run (program, rate);

            const auto loud = run.play (30.0, true);
            ASSERT_TRUE (std::isfinite (loud.peak));
            EXPECT_LT (loud.peak, 16.0f);
            EXPECT_GT (loud.lastLevel, 0.1);

            // Silent input at the longest decay: the tail must fall, not
            // sustain itself.
            const auto ring = run.play (6.0, false);
            ASSERT_TRUE (std::isfinite (ring.peak));
            EXPECT_LT (ring.lastLevel, loud.lastLevel * 0.1);

            // The shortest decay takes it down to silence.
            set (run.processor, "decay", 0.2f);
            const auto end = run.play (2.0, false);
            EXPECT_LT (end.lastPeak, 1.0e-6f);
        }
    }
}

TEST (ReverbStability, FrozenTailsStayBoundedUnderLoudNoise)
{
    for (double rate : { 48000.0, 192000.0 })
    {
        for (int type = 0; type < 4; ++type)
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " at " << rate << " Hz");
            LongRun run (0, rate);
            set (run.processor, "type", (float) type);
            set (run.processor, "mix", 0.5f);

            ASSERT_TRUE (std::isfinite (run.play (2.0, true).peak));

            set (run.processor, "freeze", 1.0f);
            const auto frozen = run.play (10.0, true);
            ASSERT_TRUE (std::isfinite (frozen.peak));
            EXPECT_LT (frozen.peak, 16.0f);
            EXPECT_GT (frozen.lastLevel, 0.1);
        }
    }
}
