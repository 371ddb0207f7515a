// The pedal block driver around an engine that does nothing: the framework's
// own cost per block.

#include "bench/RealTimeFactor.h"
#include "pedal/tests/ProbePedal.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Its engine only resets meter to 0 each block, so the time measured is the driver's own per-block
// work.
class PassPedal : public vellmark::test::ProbePedal
{
protected:
    void processEngine (float*, float*, int, const Transport&) override { meter.exchange (0.0f); }
};

const bool registered = []
{
    // No rates or block sizes are passed, so the harness's defaults apply.
    vellbench::registerRealTimeFactor ("PedalDriver", [] (double rate, int block)
    {
        auto pedal = std::make_shared<PassPedal>();
        pedal->prepareToPlay (rate, block);
        auto midi = std::make_shared<juce::MidiBuffer>();

        // Wraps the harness's channels in a buffer that points at them, as the echo bench does.
        return [pedal, midi] (float* left, float* right, int n)
        {
            float* channels[] = { left, right };
            juce::AudioBuffer<float> view (channels, 2, n);
            pedal->processBlock (view, *midi);
        };
    });
    return true;
}();
} // namespace

BENCHMARK_MAIN();
