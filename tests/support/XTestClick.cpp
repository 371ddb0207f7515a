#include "tests/support/XTestClick.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vellmark::test
{

void clickThroughXTest (_XDisplay* display, int x, int y)
{
    XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
}

namespace
{
// Runs `send` on a connection of the test's own, done once the server has
// what it sent. False when it cannot connect.
template <typename Send>
bool onOwnConnection (Send&& send)
{
    auto* ours = XOpenDisplay (nullptr);
    if (ours == nullptr)
        return false;

    send (ours);
    XSync (ours, False);
    XCloseDisplay (ours);
    return true;
}
} // namespace

bool clickOnScreen (int x, int y)
{
    return onOwnConnection ([&] (Display* d) { clickThroughXTest (d, x, y); });
}

bool moveOnScreen (int x, int y)
{
    return onOwnConnection ([&] (Display* d) { XTestFakeMotionEvent (d, -1, x, y, CurrentTime); });
}

bool leftButtonOnScreen (bool down)
{
    return onOwnConnection ([&] (Display* d) { XTestFakeButtonEvent (d, 1, down ? True : False, CurrentTime); });
}

} // namespace vellmark::test
