/*
 * Walks the path's UTF-8 bytes up to the terminating zero. Each byte of a multi-byte character is
 * escaped on its own, using uppercase hex digits.
 */
#include "pulse/FileUri.h"

namespace pulse
{

juce::String fileUri (const juce::File& file)
{
    const char* hex = "0123456789ABCDEF";
    const auto path = file.getFullPathName().toUTF8();

    juce::MemoryOutputStream uri;
    uri << "file://";

    for (auto* p = path.getAddress(); *p != 0; ++p)
    {
        // The cast to unsigned char keeps bytes above 127 positive, so c >> 4 stays within 0 to 15
        // when it indexes hex.
        const auto c = (unsigned char) *p;

        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';

        if (plain)
            uri.writeByte ((char) c);
        else
            uri << '%' << hex[c >> 4] << hex[c & 15];
    }

    return uri.toString();
}

} // namespace pulse
