#pragma once

// Where exported clips go: the folder "VellmarkPulse" in the temporary folder,
// which every user of the machine may share, and inside it a private folder
// of this user's own. A clip is written to a fresh file there and renamed
// over any earlier clip of the same name, so a reader never sees a clip half
// written and nothing is ever written through a link someone else placed.

#include <juce_core/juce_core.h>

namespace pulse
{

// The folder in the temporary folder that holds every user's clips.
inline constexpr const char* clipFolderName = "VellmarkPulse";

// Saves `size` bytes as the file `name` in this user's clip folder under
// `temporaryFolder`. Returns the saved file, or juce::File() when it could
// not be written completely (the clip then does not exist under that name
// or is the previous, complete one).
juce::File saveClip (const juce::File& temporaryFolder, const juce::String& name, const void* data, size_t size);

} // namespace pulse
