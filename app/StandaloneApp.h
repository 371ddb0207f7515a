#pragma once

// The application every program runs: JUCE's own stand-alone application
// (the program's name, its settings file ~/.config/<name>.settings, JUCE's
// window with its options menu, the unit's state saved when the window
// closes or the system asks to quit, any number of instances at once). It
// adds two things: a saved state that JUCE could not decode is dropped from
// the settings before the window is made, and settings that cannot be
// written at quit are reported. Both say so on stderr; neither opens a
// dialog.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
class StandaloneFilterWindow;
}

namespace vellui
{
class ScreenKeeper;
}

namespace vellapp
{

class StandaloneApp : public juce::JUCEApplication
{
public:
    // The program's name and version as its build gives them (UTF-8).
    StandaloneApp (const char* name, const char* version);
    ~StandaloneApp() override;

    const juce::String getApplicationName() override { return name; }
    const juce::String getApplicationVersion() override { return version; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    const juce::String name, version;
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<vellui::ScreenKeeper> screenKeeper; // goes before the window it keeps
};

} // namespace vellapp
