// Vellmark Echo's whole block path per mode, with wow, flutter and feedback up.

#include "bench/RealTimeFactor.h"
#include "echo/EchoProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Converts a plain value to the 0 to 1 range with the parameter's own mapping and sets it as a
// host would, so listeners hear of it.
void set (EchoProcessor& echo, const char* id, float value)
{
    auto* parameter = echo.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Runs during static initialisation, before BENCHMARK_MAIN's main starts the runs. It registers
// one case per mode, and the loop index is the "mode" parameter's plain value.
const bool registered = []
{
    const char* const modes[] { "Analog", "Tape", "Clean", "PingPong" };

    for (int mode = 0; mode < 4; ++mode)
    {
        vellbench::registerRealTimeFactor (std::string ("Echo/") + modes[mode], [mode] (double rate, int block)
        {
            auto echo = std::make_shared<EchoProcessor>();
            set (*echo, "mode", (float) mode);
            set (*echo, "sync", 7); // 1/8D at 120: 375 ms
            set (*echo, "feedback", 1.0f);
            set (*echo, "wow", 1.0f);
            set (*echo, "tone", 0.5f);
            set (*echo, "width", 1.3f);
            set (*echo, "mix", 0.5f);
            echo->prepareToPlay (rate, block);
            auto midi = std::make_shared<juce::MidiBuffer>();

            // The harness's two channel pointers are wrapped in a buffer that refers to them in
            // place. The shared pointers keep the processor and the empty MIDI buffer alive as
            // long as the closure.
            return [echo, midi] (float* left, float* right, int n)
            {
                float* channels[] = { left, right };
                juce::AudioBuffer<float> view (channels, 2, n);
                echo->processBlock (view, *midi);
            };
        }, { 48000.0, 192000.0 }, { 512 });
    }
    return true;
}();
} // namespace

BENCHMARK_MAIN();
