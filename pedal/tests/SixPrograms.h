#pragma once

// The six programs' processors, and states saved by each as a user makes
// them, for tests that run the same rows on every program.

#include "drive/DriveProcessor.h"
#include "drums/DrumProcessor.h"
#include "drums/PatternPresets.h"
#include "echo/EchoProcessor.h"
#include "pulse/PulseProcessor.h"
#include "spring/SpringProcessor.h"
#include "sweep/SweepProcessor.h"
#include "tests/support/StateBlobs.h"

#include <functional>
#include <memory>
#include <vector>

namespace vellmark::test
{

struct Program
{
    const char* name;
    const char* root; // the state's root element
    std::function<std::unique_ptr<juce::AudioProcessor>()> make;
    int numPresets;
    std::function<void (juce::AudioProcessor&, int)> choosePreset;
    // What only this program keeps besides parameters and presets.
    std::function<void (juce::AudioProcessor&, juce::Random&)> makeOwn = [] (juce::AudioProcessor&, juce::Random&) {};
};

template <typename Processor>
std::unique_ptr<juce::AudioProcessor> make()
{
    return std::make_unique<Processor>();
}

inline const std::vector<Program>& sixPrograms()
{
    const auto program = [] (juce::AudioProcessor& p, int index) { p.setCurrentProgram (index); };

    static const std::vector<Program> programs {
        { "Drive", "PEDAL", make<DriveProcessor>, DriveProcessor().getNumPrograms(), program },
        { "Spring", "PEDAL", make<SpringProcessor>, SpringProcessor().getNumPrograms(), program },
        { "Sweep", "PEDAL", make<SweepProcessor>, SweepProcessor().getNumPrograms(), program },
        { "Echo", "ECHO", make<EchoProcessor>, EchoProcessor().getNumPrograms(), program },
        { "Pulse", "PULSE", make<PulseProcessor>, PulseProcessor().getNumPrograms(), program,
          [] (juce::AudioProcessor& p, juce::Random& random)
          { static_cast<PulseProcessor&> (p).setSeed (1 + random.nextInt (9999)); } },
        { "Drums", "DRUMS", make<DrumProcessor>, (int) drums::patternPresets().size(),
          [] (juce::AudioProcessor& p, int index) { static_cast<DrumProcessor&> (p).loadPatternPreset (index); },
          [] (juce::AudioProcessor& p, juce::Random& random)
          {
              auto& drums = static_cast<DrumProcessor&> (p);

              for (auto& row : drums.pattern)
                  for (auto& cell : row)
                      cell.store ((std::uint8_t) random.nextInt (3));
          } },
    };

    return programs;
}

// Every parameter set at random, as a user turning every control would.
inline void randomiseParameters (juce::AudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

struct SavedState
{
    juce::String name;
    std::unique_ptr<juce::AudioProcessor> source;
    juce::MemoryBlock blob;
};

// What one program saves: fresh, after each preset, and a few times with
// every parameter at random on top of a random preset together with what only
// this program keeps (the drum pattern, the sequencer's seed).
inline std::vector<SavedState> savedStatesOf (const Program& program, juce::Random& random, int numRandomised = 4)
{
    std::vector<SavedState> states;
    const auto save = [&states] (juce::String name, std::unique_ptr<juce::AudioProcessor> processor)
    {
        auto blob = stateOf (*processor);
        states.push_back ({ std::move (name), std::move (processor), std::move (blob) });
    };

    save ("fresh", program.make());

    for (int preset = 0; preset < program.numPresets; ++preset)
    {
        auto processor = program.make();
        program.choosePreset (*processor, preset);
        save ("preset " + juce::String (preset), std::move (processor));
    }

    for (int i = 0; i < numRandomised; ++i)
    {
        auto processor = program.make();
        program.choosePreset (*processor, random.nextInt (program.numPresets));
        randomiseParameters (*processor, random);
        program.makeOwn (*processor, random);
        save ("random " + juce::String (i), std::move (processor));
    }

    return states;
}

} // namespace vellmark::test
