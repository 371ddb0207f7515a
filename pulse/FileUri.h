#pragma once

// File URIs for dragging files to other programs.

#include <juce_core/juce_core.h>

namespace pulse
{

// "file://" and the file's absolute path in UTF-8, every byte other than
// letters, digits, "-", ".", "_", "~" and "/" written as %XX:
// "/tmp/A b#.mid" gives "file:///tmp/A%20b%23.mid".
juce::String fileUri (const juce::File& file);

} // namespace pulse
