/*
 * Reads and writes the settings file of the stand-alone holder in a session's home folder.
 * writeStartSettings writes the XML as text before a program starts; settingsValue parses it
 * afterwards and picks a VALUE element by its name attribute. readSavedState decodes the base-64
 * "filterState" value into the unit's XML state, and stateValue reads single values from that
 * state.
 */
#include "tests/e2e/SettingsFile.h"

#include "pedal/SavedStateValue.h"
#include "pedal/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <fstream>

namespace vellmark::e2e
{

namespace
{
juce::File fileOf (const std::filesystem::path& p)
{
    return juce::File (juce::String (p.string()));
}

// Returns the first match, so with duplicate names the earlier element wins; null when no VALUE
// has the name.
juce::XmlElement* valueElement (juce::XmlElement& settings, const juce::String& name)
{
    for (auto* value : settings.getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == name)
            return value;
    return nullptr;
}
} // namespace

std::filesystem::path settingsFile (const std::filesystem::path& home, const std::string& product)
{
    return home / ".config" / (product + ".settings");
}

void writeStartSettings (const std::filesystem::path& file, const SettingsValues& values)
{
    std::filesystem::create_directories (file.parent_path());
    std::ofstream out (file);
    // Names and values are written out as given, without escaping.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<PROPERTIES>\n"
           "  <VALUE name=\"audioSetup\">\n"
           "    <DEVICESETUP deviceType=\"JACK\" audioInputDeviceName=\"system\""
           " audioOutputDeviceName=\"system\"/>\n"
           "  </VALUE>\n"
           "  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n";
    // Written after the fixed entries: repeating a fixed name such as "shouldMuteInput" gives two
    // elements, and settingsValue then returns the first, the fixed one.
    for (const auto& [name, value] : values)
        out << "  <VALUE name=\"" << name << "\" val=\"" << value << "\"/>\n";
    out << "</PROPERTIES>\n";
}

juce::String settingsValue (const std::filesystem::path& file, const juce::String& name)
{
    // A missing or unparsable file gives null and so the same empty string as an absent value.
    auto settings = juce::XmlDocument::parse (fileOf (file));
    auto* value = settings != nullptr ? valueElement (*settings, name) : nullptr;
    return value != nullptr ? value->getStringAttribute ("val") : juce::String();
}

std::unique_ptr<juce::XmlElement> readSavedState (const std::filesystem::path& file)
{
    // JUCE's own base-64 variant, as MemoryBlock writes it. Its decoder would
    // take any size the file gives.
    const auto value = settingsValue (file, "filterState");
    juce::MemoryBlock blob;
    // The text is checked against pedal::maxStateBlobBytes before it is decoded; an unsafe value,
    // a failed decode or an empty result all give null.
    if (! pedal::isSafeSavedStateValue ({ value.toRawUTF8(), value.getNumBytesAsUTF8() }, pedal::maxStateBlobBytes)
        || ! blob.fromBase64Encoding (value) || blob.getSize() == 0)
        return {};

    // Gives null unless the bytes carry the header that AudioProcessor::copyXmlToBinary writes.
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

juce::String stateValue (const juce::XmlElement& state, const juce::String& id)
{
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param->getStringAttribute ("value");
    // Falls back to the root attribute, which is empty when that is absent too.
    return state.getStringAttribute (id);
}

} // namespace vellmark::e2e
