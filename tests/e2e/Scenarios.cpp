#include "tests/e2e/Scenarios.h"

#include "tests/e2e/AudioChecks.h"
#include "tests/e2e/SettingsFile.h"

#include <cmath>
#include <utility>
#include <vector>

namespace vellmark::e2e
{

namespace
{
using namespace std::chrono_literals;
using Values = std::vector<std::pair<juce::String, juce::String>>;

bool sameValue (const juce::String& a, const juce::String& b)
{
    return a.isNotEmpty() && std::abs (a.getDoubleValue() - b.getDoubleValue()) < 1e-3;
}

// Quits the program through its window, puts `values` into the state the
// holder saved, starts it again and quits once more: the values must come
// back in what it saves then.
void restartWithState (Run& run, const Values& values)
{
    if (! run.close())
        return;

    auto state = readSavedState (run.settings());
    if (state == nullptr || ! state->hasTagName (run.program().stateType))
    {
        run.fail ("no state of type " + std::string (run.program().stateType) + " saved when the window closed");
        return;
    }

    for (const auto& [id, value] : values)
        setStateValue (*state, id, value);
    writeSavedState (run.settings(), *state);

    run.start();
    run.picture ("restarted");
    if (! run.close())
        return;

    auto again = readSavedState (run.settings());
    for (const auto& [id, value] : values)
    {
        const auto back = again != nullptr ? stateValue (*again, id) : juce::String();
        if (sameValue (back, value))
            run.summary ("restart: " + id.toStdString() + " = " + value.toStdString() + " is back");
        else
            run.fail ("restart: " + id.toStdString() + " was " + value.toStdString() + ", came back as \""
                      + back.toStdString() + "\"");
    }
}

int pedal (Run& run, const AudioCheck& check, const Values& restartValues)
{
    run.start();
    run.picture ("window");
    run.take (check);
    run.cpuUse (3s);
    restartWithState (run, restartValues);
    return run.failed() ? 1 : 0;
}

int pulse (Run& run)
{
    run.start();
    run.picture ("window");
    run.cpuUse (3s);
    restartWithState (run, { { "seed", "4242" } });
    return run.failed() ? 1 : 0;
}

int drums (Run& run)
{
    run.start();
    run.picture ("window");
    run.cpuUse (3s);
    restartWithState (run, { { "volume", "-12" } });
    return run.failed() ? 1 : 0;
}
} // namespace

int runScenario (Run& run)
{
    const std::string key = run.program().key;
    if (key == "drive")
        return pedal (run, driveCheck(), { { "program", "3" }, { "drive", "30" } });
    if (key == "spring")
        return pedal (run, springCheck(), { { "program", "3" }, { "decay", "6" } });
    if (key == "sweep")
        return pedal (run, sweepCheck(), { { "program", "3" }, { "cutoff", "1200" } });
    if (key == "echo")
        return pedal (run, echoCheck(), { { "program", "3" }, { "time", "250" } });
    if (key == "pulse")
        return pulse (run);
    return drums (run);
}

} // namespace vellmark::e2e
