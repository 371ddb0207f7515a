#include "tests/support/XlibQueue.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace vellmark::test
{

bool internWindowManagerAtoms()
{
    auto* ours = XOpenDisplay (nullptr);
    if (ours == nullptr)
        return false;

    XInternAtom (ours, "WM_PROTOCOLS", False);
    XInternAtom (ours, "WM_DELETE_WINDOW", False);
    XInternAtom (ours, "WM_STATE", False);
    XSync (ours, False);
    XCloseDisplay (ours);
    return true;
}

int readEventsIntoXlibsQueue()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return 0;

    auto* x11 = juce::X11Symbols::getInstance();
    // A round trip reads everything the server sent before its reply into
    // Xlib's queue, and the test's events were sent before this request.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    x11->xSync (display, False);
    return x11->xEventsQueued (display, QueuedAlready);
}

} // namespace vellmark::test
