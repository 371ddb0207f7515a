#include "app/StandaloneApp.h"

#include "pedal/SavedStateValue.h"
#include "pedal/StateBlob.h"
#include "ui/PanelScaling.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <iostream>

namespace vellapp
{
namespace
{
// Where JUCE's holder keeps the unit's state in the settings.
const juce::String stateKey { "filterState" };

// Drops a saved state whose size JUCE's holder could not allocate, or the
// state reader would not take; the unit then starts from its defaults. Every
// other value stays.
void forgetUnreadableState (juce::PropertiesFile& settings, const juce::String& programName)
{
    if (! settings.containsKey (stateKey))
        return;

    const auto value = settings.getValue (stateKey);

    if (pedal::isSafeSavedStateValue ({ value.toRawUTF8(), value.getNumBytesAsUTF8() }, pedal::maxStateBlobBytes))
        return;

    // On Linux the settings for all users that JUCE sets up behind these are
    // this same file, read a second time: the value would come back through
    // them.
    settings.setFallbackPropertySet (nullptr);
    settings.removeValue (stateKey);

    std::cerr << programName << ": the saved state in \"" << settings.getFile().getFullPathName()
              << "\" could not be read; the unit starts from its defaults" << std::endl;
}
} // namespace

StandaloneApp::StandaloneApp (const char* programName, const char* programVersion)
    : name (juce::CharPointer_UTF8 (programName)),
      version (programVersion)
{
    juce::PropertiesFile::Options options;

    options.applicationName = name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";

    appProperties.setStorageParameters (options);
}

StandaloneApp::~StandaloneApp() = default;

void StandaloneApp::initialise (const juce::String&)
{
    forgetUnreadableState (*appProperties.getUserSettings(), name);

    mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
        name,
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        appProperties.getUserSettings(),
        false);

    // JUCE places the window for the panel's design size; on a screen too
    // small for it the window is made smaller and brought back onto the
    // screen, and kept there when the notification bar comes and goes.
    screenKeeper = std::make_unique<vellui::ScreenKeeper> (
        *mainWindow, vellui::ScreenKeeper::placedBy (appProperties.getUserSettings()));
    mainWindow->setVisible (true);
}

void StandaloneApp::shutdown()
{
    screenKeeper = nullptr;
    mainWindow = nullptr;

    if (! appProperties.saveIfNeeded())
        std::cerr << name << ": the settings could not be written to \""
                  << appProperties.getUserSettings()->getFile().getFullPathName()
                  << "\"; what changed in them since the start is lost" << std::endl;
}

void StandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}

} // namespace vellapp
