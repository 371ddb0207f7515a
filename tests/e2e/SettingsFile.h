#pragma once

// The settings file JUCE's stand-alone holder keeps in the home folder
// (~/.config/<product name>.settings): the device set-up, the input muting and
// the unit's last state ("filterState").

#include <juce_core/juce_core.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vellmark::e2e
{

std::filesystem::path settingsFile (const std::filesystem::path& home, const std::string& product);

using SettingsValues = std::vector<std::pair<std::string, std::string>>;

// A settings file that makes the holder open JACK's "system" device and not
// mute the input, with `values` ("name", "value") beside those.
void writeStartSettings (const std::filesystem::path& file, const SettingsValues& values = {});

// The value of that name in the settings file; empty when it has none.
juce::String settingsValue (const std::filesystem::path& file, const juce::String& name);

// The unit's state the holder saved; null when there is none.
std::unique_ptr<juce::XmlElement> readSavedState (const std::filesystem::path& file);

// The value of the state's PARAM child with this id, or of the root's
// attribute of that name ("program", "pattern"); empty when absent.
juce::String stateValue (const juce::XmlElement& state, const juce::String& id);

} // namespace vellmark::e2e
