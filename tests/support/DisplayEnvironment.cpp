/*
 * A GoogleTest global environment whose SetUp starts a private Xvfb display logging to the
 * temporary folder, exports its name as DISPLAY and interns the window manager's atoms; TearDown
 * destroys the display, which stops Xvfb.
 */
#include "tests/support/DisplayEnvironment.h"

#include "tests/support/PrivateDisplay.h"
#include "tests/support/XlibQueue.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace vellmark::test
{

namespace
{
class DisplayEnvironment : public ::testing::Environment
{
public:
    explicit DisplayEnvironment (const char* log) : logName (log) {}

    void SetUp() override
    {
        display = std::make_unique<PrivateDisplay> (
            juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getChildFile (logName).getFullPathName().toStdString());
        ::setenv ("DISPLAY", display->name().c_str(), 1);
        // Failing here fails the environment's setup for the whole run.
        ASSERT_TRUE (internWindowManagerAtoms());
    }

    void TearDown() override { display.reset(); }

private:
    std::string logName;
    std::unique_ptr<PrivateDisplay> display;
};
} // namespace

bool usePrivateDisplay (const char* logName)
{
    // GoogleTest takes ownership of the environment; the bool lets a static initialiser make the
    // call.
    return ::testing::AddGlobalTestEnvironment (new DisplayEnvironment (logName)) != nullptr;
}

} // namespace vellmark::test
