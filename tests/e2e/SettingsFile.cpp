#include "tests/e2e/SettingsFile.h"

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

juce::XmlElement* stateValueElement (juce::XmlElement& settings)
{
    for (auto* value : settings.getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == "filterState")
            return value;
    return nullptr;
}
} // namespace

std::filesystem::path settingsFile (const std::filesystem::path& home, const std::string& product)
{
    return home / ".config" / (product + ".settings");
}

void writeStartSettings (const std::filesystem::path& file)
{
    std::filesystem::create_directories (file.parent_path());
    std::ofstream (file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<PROPERTIES>\n"
                            "  <VALUE name=\"audioSetup\">\n"
                            "    <DEVICESETUP deviceType=\"JACK\" audioInputDeviceName=\"system\""
                            " audioOutputDeviceName=\"system\"/>\n"
                            "  </VALUE>\n"
                            "  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n"
                            "</PROPERTIES>\n";
}

std::unique_ptr<juce::XmlElement> readSavedState (const std::filesystem::path& file)
{
    auto settings = juce::XmlDocument::parse (fileOf (file));
    if (settings == nullptr)
        return {};

    auto* value = stateValueElement (*settings);
    if (value == nullptr)
        return {};

    // JUCE's own base-64 variant, as MemoryBlock writes it.
    juce::MemoryBlock blob;
    if (! blob.fromBase64Encoding (value->getStringAttribute ("val")) || blob.getSize() == 0)
        return {};

    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

juce::String stateValue (const juce::XmlElement& state, const juce::String& id)
{
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param->getStringAttribute ("value");
    return state.getStringAttribute (id);
}

} // namespace vellmark::e2e
