#include "tests/e2e/Scenarios.h"

#include "tests/e2e/Analysis.h"
#include "tests/e2e/AudioChecks.h"
#include "tests/e2e/Signals.h"
#include "tests/e2e/SettingsFile.h"

#include <cmath>
#include <functional>
#include <string>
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

// Checks the saved state holds `values`; false (with a failure) when it
// does not.
bool stateHolds (Run& run, const Values& values, const std::string& when)
{
    const auto state = readSavedState (run.settings());
    if (state == nullptr || ! state->hasTagName (run.program().stateType))
    {
        run.fail (when + ": no state of type " + run.program().stateType + " saved when the window closed");
        return false;
    }

    bool held = true;
    for (const auto& [id, value] : values)
    {
        const auto saved = stateValue (*state, id);
        if (sameValue (saved, value))
            run.summary (when + ": the saved state holds " + id.toStdString() + " = " + value.toStdString());
        else
        {
            run.fail (when + ": " + id.toStdString() + " should be " + value.toStdString() + ", the saved state has \""
                      + saved.toStdString() + "\"");
            held = false;
        }
    }
    return held;
}

// The pedal panels' preset row: "<" at (W - 260, 46), the box from W - 228
// (W - 210 on Echo's own panel) to W - 78, ">" at (W - 74, 46), 28 high.
juce::Point<float> nextPresetButton (const ProgramInfo& p)
{
    return { (float) p.design.x - 74.0f + 14.0f, 46.0f + 14.0f };
}

// Inside the box, where its text is (its outline lights up while the mouse
// is near).
juce::Rectangle<float> presetName (const ProgramInfo& p)
{
    return { (float) p.design.x - 206.0f, 50.0f, 120.0f, 20.0f };
}

// The footswitch at (W / 2 - 34, 394, 68, 68) and the status lamp at
// (W / 2 - 170, 378, 100, 100), its halo reaching nearly to its edges.
juce::Point<float> footswitch (const ProgramInfo& p)
{
    return { (float) p.design.x / 2.0f, 428.0f };
}

juce::Rectangle<float> statusLamp (const ProgramInfo& p)
{
    return { (float) p.design.x / 2.0f - 170.0f, 378.0f, 100.0f, 100.0f };
}

// A click on the footswitch bypasses the pedal: the lit status lamp goes
// dark, halo and all.
void switchOff (Run& run, const juce::Image& lit)
{
    run.click (footswitch (run.program()));
    if (run.pictureOnceChanged ("switched-off", statusLamp (run.program()), lit).isValid())
        run.checkRepaint ("switched-off");
    else
        run.fail ("the status lamp did not change after a click on the footswitch");
}

// A click on ">" chooses the second preset; the window's close saves it and
// the next start shows it again.
void restartWithNextPreset (Run& run, const juce::Image& opened)
{
    const auto& p = run.program();
    run.click (nextPresetButton (p));
    const auto chosen = run.pictureOnceChanged ("next-preset", presetName (p), opened);
    if (! chosen.isValid())
    {
        run.fail ("the preset box did not change after a click on \">\"");
        return;
    }
    run.checkRepaint ("next-preset");

    if (! run.close() || ! stateHolds (run, { { "program", "1" } }, "after \">\""))
        return;

    run.start();
    if (run.pictureOnceSame ("restarted", presetName (p), chosen).isValid())
        run.summary ("after a restart the preset box shows the preset chosen before");
    else
        run.fail ("after a restart the preset box does not show the preset chosen before");

    if (run.close())
        stateHolds (run, { { "program", "1" } }, "after a restart");
}

// Ctrl-C in the terminal ends the program without saving the unit's state:
// the preset chosen since the last close is not kept.
void interruptWithNextPreset (Run& run)
{
    const auto& p = run.program();
    run.start();
    const auto shown = run.picture ("before-ctrl-c");
    run.click (nextPresetButton (p));
    if (! run.pictureOnceChanged ("next-preset-before-ctrl-c", presetName (p), shown).isValid())
    {
        run.fail ("the preset box did not change after a click on \">\"");
        return;
    }
    run.checkRepaint ("next-preset-before-ctrl-c");

    if (run.interrupt() && stateHolds (run, { { "program", "1" } }, "after \">\" and Ctrl-C"))
        run.summary ("Ctrl-C ended the program cleanly and left the state of the last close");
}

int pedal (Run& run, const AudioCheck& check)
{
    run.start();
    const auto opened = run.picture ("window");
    run.take (check);
    run.checkIdleCpu (3s);
    switchOff (run, opened);
    restartWithNextPreset (run, opened);
    if (! run.failed())
        interruptWithNextPreset (run);
    return run.failed() ? 1 : 0;
}

// The drum panel: the grid at (40, 82), a name plate per voice row r at
// (0, 40 r + 3, 138, 34) in it; step cells at x 153 + 58 s + 10 (s / 4),
// y 40 r + 5, 52 x 30.
juce::Rectangle<float> namePlate (int voice)
{
    return { 40.0f, 82.0f + 40.0f * (float) voice + 3.0f, 138.0f, 34.0f };
}

juce::Rectangle<float> stepCell (int voice, int step)
{
    return { 40.0f + 153.0f + 58.0f * (float) step + 10.0f * (float) (step / 4), 82.0f + 40.0f * (float) voice + 5.0f,
             52.0f, 30.0f };
}

constexpr int kick = 0, closedHat = 4;

const char* plateName (int voice)
{
    return voice == kick ? "KICK" : "C HAT";
}

// A click on a voice's name plate auditions it: the hit is recorded, and
// its spectrum tells the kick (below 300 Hz) from the closed hat (above
// 4 kHz: its noise passes a band-pass at 7 kHz and more and a high-pass at
// 6 kHz).
AudioCheck auditionCheck (int voice)
{
    AudioCheck check;
    check.what = voice == kick ? "drums-kick" : "drums-closed-hat";
    check.signal = silence (0);
    check.frames = Session::sampleRate;
    check.judge = [voice] (const Stereo& recorded)
    {
        const auto all = span (recorded.left, 0, recorded.size());
        int onset = -1;
        for (int i = 0; i < all.size && onset < 0; ++i)
            if (std::abs (all.data[i]) > 0.01f)
                onset = i;

        if (onset < 0)
            return Verdict { false, "no sound after the click" };

        const auto hit = span (recorded.left, onset, Session::sampleRate / 4);
        const auto spectrum = powerSpectrum (hit, 10);
        const float level = toDb (peak (hit));
        const float lows = bandShare (spectrum, 20.0, 300.0, Session::sampleRate);
        const float highs = bandShare (spectrum, 4000.0, 20000.0, Session::sampleRate);
        const bool right = voice == kick ? lows > 0.8f : highs > 0.8f;

        return Verdict { level > -30.0f && right,
                         "a hit " + std::to_string (onset * 1000 / Session::sampleRate) + " ms into the take, peak "
                             + std::to_string ((int) std::lround (level)) + " dBFS, "
                             + std::to_string ((int) std::lround (lows * 100)) + " % of its power below 300 Hz, "
                             + std::to_string ((int) std::lround (highs * 100)) + " % above 4 kHz" };
    };
    return check;
}

// A click on a name plate selects its voice and lights its lamp: the
// recording runs on until that shows, however long the program takes.
std::function<bool()> clickPlate (Run& run, int voice)
{
    return [&run, voice]
    {
        const auto before = run.pictureOf (namePlate (voice));
        run.click (namePlate (voice).getCentre());
        if (run.waitForChange (namePlate (voice), before, 10s))
            return true;
        run.fail (std::string ("the ") + plateName (voice) + " plate did not change within 10 s of a click on it");
        return false;
    };
}

int drums (Run& run)
{
    run.start();
    run.picture ("window");

    // The kick's plate is selected at the start: the closed hat's click
    // moves the selection, and the kick's moves it back, so each click
    // shows on its plate whether or not the lamp is caught lit.
    for (const int voice : { closedHat, kick })
        run.take (auditionCheck (voice), clickPlate (run, voice));
    run.picture ("auditioned");
    run.checkRepaint ("auditioned");
    run.checkIdleCpu (3s);

    // The pattern survives a restart: one click on the last step of the last
    // row changes it.
    if (! run.close())
        return 1;
    const auto before = readSavedState (run.settings());
    run.start();
    const auto shown = run.picture ("reopened");
    run.click (stepCell (7, 15).getCentre());
    const auto clicked = run.pictureOnceChanged ("step-clicked", stepCell (7, 15), shown);
    if (clicked.isValid())
        run.checkRepaint ("step-clicked");
    else
        run.fail ("the step cell did not change after a click");
    if (! run.close())
        return 1;

    const auto after = readSavedState (run.settings());
    const auto patternBefore = before != nullptr ? stateValue (*before, "pattern") : juce::String();
    const auto patternAfter = after != nullptr ? stateValue (*after, "pattern") : juce::String();
    if (patternBefore.length() == 128 && patternAfter.length() == 128
        && patternBefore.substring (0, 127) == patternAfter.substring (0, 127)
        && patternAfter[127] == '0' + (patternBefore[127] - '0' + 1) % 3)
        run.summary ("the click moved the last cell of the pattern from " + patternBefore.substring (127).toStdString()
                     + " to " + patternAfter.substring (127).toStdString());
    else
        run.fail ("the saved pattern does not show the click: \"" + patternBefore.toStdString() + "\" then \""
                  + patternAfter.toStdString() + "\"");

    run.start();
    if (run.pictureOnceSame ("restarted", stepCell (7, 15), clicked).isValid())
        run.summary ("after a restart the clicked cell shows as before");
    else
        run.fail ("after a restart the clicked cell shows differently");
    if (run.close())
        stateHolds (run, { { "pattern", patternAfter } }, "after a restart");
    return run.failed() ? 1 : 0;
}

// The pulse panel: ">" (the next seed) at (770, 18, 30, 26), the melody
// display at (46, 76, 1008, 190).
const juce::Rectangle<float> nextSeedButton { 770.0f, 18.0f, 30.0f, 26.0f };
const juce::Rectangle<float> melodyDisplay { 46.0f, 76.0f, 1008.0f, 190.0f };

// The sequencer writes silence, and with no transport from the holder it
// stays stopped.
AudioCheck silenceCheck()
{
    AudioCheck check;
    check.what = "pulse-silence";
    check.signal = silence (0);
    check.frames = Session::sampleRate / 2;
    check.judge = [] (const Stereo& recorded)
    {
        const float level = std::max (peak (span (recorded.left, 0, recorded.size())),
                                      peak (span (recorded.right, 0, recorded.size())));
        return Verdict { level == 0.0f, "peak " + std::to_string (level) };
    };
    return check;
}

int pulse (Run& run)
{
    run.start();
    const auto opened = run.picture ("window");
    run.take (silenceCheck());
    run.checkIdleCpu (3s);

    // ">" moves from the first seed to the second: a new melody.
    run.click (nextSeedButton.getCentre());
    const auto melody = run.pictureOnceChanged ("next-seed", melodyDisplay, opened);
    if (! melody.isValid())
    {
        run.fail ("the melody display did not change after a click on \">\"");
        return 1;
    }
    run.summary ("a click on \">\" changed the melody display");
    run.checkRepaint ("next-seed");

    if (! run.close())
        return 1;
    const auto state = readSavedState (run.settings());
    const auto seed = state != nullptr ? stateValue (*state, "seed") : juce::String();
    if (seed.getIntValue() != 2)
        run.fail ("the saved seed is \"" + seed.toStdString() + "\", not 2");

    run.start();
    if (run.pictureOnceSame ("restarted", melodyDisplay, melody).isValid())
        run.summary ("after a restart the display shows the new melody again (seed "
                     + std::to_string (seed.getIntValue()) + ")");
    else
        run.fail ("after a restart the display does not show the new melody");
    if (run.close())
        stateHolds (run, { { "seed", seed } }, "after a restart");
    return run.failed() ? 1 : 0;
}
} // namespace

int runUnreadableStateScenario (Run& run)
{
    const std::string planted = "plantedByTheTest", plantedValue = "still here";
    const std::vector<std::string> unreadable { "2147483648.VMjL", "-1.VMjL", "99999999999999999999.VMjL" };

    for (size_t i = 0; i < unreadable.size(); ++i)
    {
        const auto& state = unreadable[i];
        writeStartSettings (run.settings(), { { planted, plantedValue }, { "filterState", state } });
        run.start();
        run.picture ("unreadable-" + std::to_string (i + 1));
        run.checkIdleCpu (3s);

        const auto settings = run.settings().string();
        const auto output = run.output();
        if (output.find ("\"" + settings + "\" could not be read") != std::string::npos)
            run.summary ("started from the saved state \"" + state + "\" and said it could not be read");
        else
            run.fail ("started from the saved state \"" + state + "\" without saying it could not be read: \""
                      + output + "\"");

        if (! run.close())
            return 1;

        const auto saved = readSavedState (run.settings());
        if (saved == nullptr || ! saved->hasTagName (run.program().stateType))
            run.fail ("no state of type " + std::string (run.program().stateType)
                      + " saved when the window closed, after the state \"" + state + "\"");
        if (settingsValue (run.settings(), planted) == juce::String (plantedValue))
            run.summary ("the value planted beside it is still in the settings after the close");
        else
            run.fail ("the value planted beside the state \"" + state + "\" is gone from the settings");
    }
    return run.failed() ? 1 : 0;
}

int runScenario (Run& run)
{
    const std::string key = run.program().key;
    if (key == "drive")
        return pedal (run, driveCheck());
    if (key == "spring")
        return pedal (run, springCheck());
    if (key == "sweep")
        return pedal (run, sweepCheck());
    if (key == "echo")
        return pedal (run, echoCheck());
    if (key == "pulse")
        return pulse (run);
    return drums (run);
}

} // namespace vellmark::e2e
