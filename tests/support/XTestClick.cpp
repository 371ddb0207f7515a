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

bool clickOnScreen (int x, int y)
{
    auto* ours = XOpenDisplay (nullptr);
    if (ours == nullptr)
        return false;

    clickThroughXTest (ours, x, y);
    XCloseDisplay (ours);
    return true;
}

bool moveOnScreen (int x, int y)
{
    auto* ours = XOpenDisplay (nullptr);
    if (ours == nullptr)
        return false;

    XTestFakeMotionEvent (ours, -1, x, y, CurrentTime);
    XSync (ours, False);
    XCloseDisplay (ours);
    return true;
}

bool leftButtonOnScreen (bool down)
{
    auto* ours = XOpenDisplay (nullptr);
    if (ours == nullptr)
        return false;

    XTestFakeButtonEvent (ours, 1, down ? True : False, CurrentTime);
    XSync (ours, False);
    XCloseDisplay (ours);
    return true;
}

} // namespace vellmark::test
