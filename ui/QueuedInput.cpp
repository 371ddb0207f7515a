#include "ui/QueuedInput.h"

// JUCE's X11 layer (its window system and Xlib entry points) is declared
// only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 // JUCE's own hook for "this descriptor has data", as plug-in hosts use it.
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace vellui
{

void handleQueuedInput()
{
   #if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    int queued = 0;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x11->xEventsQueued (display, QueuedAlready);
    }

    // The reader takes everything Xlib holds (and whatever has arrived on
    // the socket since), exactly as when poll() wakes it.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11->xConnectionNumber (display));
   #endif
}

} // namespace vellui
