// The program's application: the shared one under the program's own name.
// Compiled into each program, whose build defines JucePlugin_Name and
// JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP (without which JUCE's macro below
// refuses to compile).

#include "app/StandaloneApp.h"

namespace
{
struct ProgramApp final : vellapp::StandaloneApp
{
    ProgramApp() : StandaloneApp (JucePlugin_Name, JucePlugin_VersionString) {}
};
} // namespace

START_JUCE_APPLICATION (ProgramApp)
