#pragma once

// A private X display for tests that need real windows: Xvfb on a free
// display number from 150 up, stopped when the object goes.

#include "tests/support/Child.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vellmark::test
{

class PrivateDisplay
{
public:
    // Xvfb's own messages go to `logFile`; its screen is `width` by `height`
    // pixels. Throws when no display starts.
    explicit PrivateDisplay (const std::filesystem::path& logFile, int width = 1280, int height = 1024);

    // ":150" and so on, for DISPLAY.
    const std::string& name() const { return displayName; }

private:
    std::unique_ptr<Child> xvfb;
    std::string displayName;
};

} // namespace vellmark::test
