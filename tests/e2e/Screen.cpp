/*
 * Gives the end-to-end tests their view of an X display, and the means to act on it. It finds a
 * top-level window by its title, copies windows or the screen into JUCE images, and fakes pointer
 * input through XTEST. It can also force a window to repaint by covering it and can ask it to
 * close. The free functions compare those images, whether exactly, nearly, by eye or by stale
 * pixels. Every method goes through the one connection and the two atoms the constructor sets up,
 * so the constructor must succeed before anything else is called.
 */
#include "tests/e2e/Screen.h"

#include "tests/support/StalePixels.h"
#include "tests/support/XTestClick.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace vellmark::e2e
{

namespace
{
// Windows come and go while the runner looks at them: an error about a
// window that has just gone is expected, not fatal.
int ignoreErrors (Display*, XErrorEvent*)
{
    // Every error is swallowed, not only those about vanished windows, so a failed request shows
    // only in its call's return value, such as zero attributes or a null image.
    return 0;
}

// Gives an empty string when the window has no name or its name cannot be fetched.
std::string titleOf (Display* display, Window window)
{
    // JUCE writes the title as UTF8_STRING, which XFetchName does not read.
    XTextProperty property {};
    std::string title;
    if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
        return title;

    char** list = nullptr;
    int count = 0;
    // Xutf8TextPropertyToTextList returns a positive count when some characters could not be
    // converted, so ">= Success" keeps those partly converted titles and drops only real errors.
    if (Xutf8TextPropertyToTextList (display, &property, &list, &count) >= Success && list != nullptr)
    {
        if (count > 0)
            title = list[0];
        XFreeStringList (list);
    }
    // The property's value is freed on every path that got one, whether or not the conversion
    // worked.
    XFree (property.value);
    return title;
}
} // namespace

Screen::Screen (const std::string& displayName)
{
    display = XOpenDisplay (displayName.c_str());
    if (display == nullptr)
        throw std::runtime_error ("cannot open display " + displayName);

    // The handler is process-wide and applies to every display the process opens, not just this
    // one.
    XSetErrorHandler (ignoreErrors);

    int event = 0, error = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (display, &event, &error, &major, &minor))
        throw std::runtime_error ("the display has no XTEST extension");

    // Interned once here so requestClose can build its message without a round trip.
    protocolsAtom = XInternAtom (display, "WM_PROTOCOLS", False);
    deleteAtom = XInternAtom (display, "WM_DELETE_WINDOW", False);
    XSync (display, False);
}

Screen::~Screen()
{
    XCloseDisplay (display);
}

// Only direct children of the root are looked at, and the first viewable one whose title matches
// exactly wins. Because their parent is the root, the attributes' x and y are screen coordinates.
std::optional<WindowInfo> Screen::findWindow (const std::string& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<WindowInfo> found;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return found;

    for (unsigned int i = 0; i < count && ! found; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        if (titleOf (display, children[i]) == title)
            found = WindowInfo { children[i], { attributes.x, attributes.y, attributes.width, attributes.height } };
    }

    if (children != nullptr)
        XFree (children);
    return found;
}

// Looks at least once even with a zero timeout, then polls every 20 ms until the deadline.
std::optional<WindowInfo> Screen::waitForWindow (const std::string& title, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        if (auto window = findWindow (title))
            return window;
        if (std::chrono::steady_clock::now() >= deadline)
            return {};
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

juce::Image Screen::capture (const WindowInfo& window)
{
    return capture (window, window.bounds.withZeroOrigin());
}

juce::Image Screen::captureScreen()
{
    const auto screen = DefaultScreenOfDisplay (display);
    return capture ({ DefaultRootWindow (display), { 0, 0, WidthOfScreen (screen), HeightOfScreen (screen) } },
                    { 0, 0, WidthOfScreen (screen), HeightOfScreen (screen) });
}

juce::Image Screen::capture (const WindowInfo& window, juce::Rectangle<int> area)
{
    // The area is relative to the window and is clipped to it, so a request wholly outside gives
    // an invalid image rather than an X error.
    area = area.getIntersection (window.bounds.withZeroOrigin());
    if (area.isEmpty())
        return {};

    XImage* shot = XGetImage (display, window.id, area.getX(), area.getY(), (unsigned) area.getWidth(),
                              (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};

    // Shift a colour mask's bits down to 0 … 255.
    auto channel = [] (unsigned long pixel, unsigned long mask)
    {
        // Scales each channel to the full range using the mask's width. For a 5-bit mask of 0x1f,
        // a value of 31 gives 255 and 16 gives 16 * 255 / 31 = 131. A zero mask gives 0, which
        // also keeps the shift loop from running forever.
        if (mask == 0)
            return (juce::uint8) 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const auto value = (pixel & mask) >> shift;
        const auto top = mask >> shift;
        return (juce::uint8) (value * 255 / top);
    };

    // Left uncleared because the loop below sets every pixel.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto p = XGetPixel (shot, x, y);
            image.setPixelAt (x, y, juce::Colour (channel (p, shot->red_mask),
                                                  channel (p, shot->green_mask),
                                                  channel (p, shot->blue_mask)));
        }

    XDestroyImage (shot);
    return image;
}

// Takes a picture every 100 ms until two in a row differ in under 0.5 % of pixels and the newer
// one is not a single colour, so a window still blank does not count as steady. At the deadline it
// returns the latest picture anyway, so callers cannot tell a timeout from success.
juce::Image Screen::waitForSteadyPicture (const WindowInfo& window, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto last = capture (window);
    for (;;)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        auto next = capture (window);
        if ((nearlySamePixels (last, next) && ! plain (next)) || std::chrono::steady_clock::now() >= deadline)
            return next;
        last = next;
    }
}

void Screen::click (juce::Point<int> point)
{
    test::clickThroughXTest (display, point.x, point.y);
}

void Screen::movePointer (juce::Point<int> point)
{
    // Screen -1 lets XTEST use the pointer's current screen. XSync makes sure the server has moved
    // the pointer before this returns.
    XTestFakeMotionEvent (display, -1, point.x, point.y, CurrentTime);
    XSync (display, False);
}

// Presses button 1 and moves in 20 steps of 20 ms, pausing 100 ms before the release. The steps
// use integer arithmetic: from (0, 0) to (100, 50), step 1 is (5, 2), and step 20 lands exactly on
// `to`.
void Screen::drag (juce::Point<int> from, juce::Point<int> to)
{
    constexpr int steps = 20;
    XTestFakeMotionEvent (display, -1, from.x, from.y, CurrentTime);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XSync (display, False);
    for (int i = 1; i <= steps; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        const auto at = from + (to - from) * i / steps;
        XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime);
        XSync (display, False);
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
}

juce::Rectangle<int> Screen::bounds()
{
    const auto screen = DefaultScreenOfDisplay (display);
    return { WidthOfScreen (screen), HeightOfScreen (screen) };
}

// Tries the corners in the order top left, top right, bottom left, bottom right. If the window
// covers all four, it falls back to the bottom right even though that is inside the window.
juce::Point<int> Screen::awayFrom (const WindowInfo& window)
{
    const auto screen = DefaultScreenOfDisplay (display);
    const int right = WidthOfScreen (screen) - 1, bottom = HeightOfScreen (screen) - 1;
    for (const auto corner : { juce::Point<int> (0, 0), { right, 0 }, { 0, bottom }, { right, bottom } })
        if (! window.bounds.contains (corner))
            return corner;
    return { right, bottom };
}

// An override-redirect window bypasses any window manager. Each XSync makes the server map the
// cover before destroying it, so the program's window is truly hidden and then receives the
// exposures that make it repaint.
void Screen::coverAndUncover (const WindowInfo& window, juce::Colour colour)
{
    // An override-redirect window goes straight on top, as a menu does.
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    attributes.background_pixel = colour.getARGB() & 0xffffff; // the display's 24-bit TrueColor
    const auto cover = XCreateWindow (display, DefaultRootWindow (display), window.bounds.getX(), window.bounds.getY(),
                                      (unsigned) window.bounds.getWidth(), (unsigned) window.bounds.getHeight(), 0,
                                      CopyFromParent, InputOutput, CopyFromParent,
                                      CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised (display, cover);
    XSync (display, False);
    XDestroyWindow (display, cover);
    XSync (display, False);
}

// Builds the WM_DELETE_WINDOW message a window manager sends: format 32, the atom in l[0], a
// timestamp in l[1]. With no event mask, only the window's owner receives it.
void Screen::requestClose (const WindowInfo& window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = protocolsAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) deleteAtom;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window.id, False, NoEventMask, &event);
    XSync (display, False);
}

// Compares each row byte for byte over width times pixel stride only, so row padding never counts.
// Invalid images or images of different bounds are never the same.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

// Looks only at every seventh pixel in each direction, which is 15 × 15 samples for a 100 × 100
// image, so a detail lying between samples goes unseen. An invalid image counts as plain.
bool plain (const juce::Image& image)
{
    if (! image.isValid())
        return true;

    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (image.getPixelAt (x, y) != first)
                return false;
    return true;
}

// Exact colour equality, with fewer than 0.5 % of pixels allowed to differ. For 200 × 100 that
// means at most 99 pixels.
bool nearlySamePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    long differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                ++differing;
    return differing * 1000 < (long) a.getWidth() * a.getHeight() * 5;
}


namespace
{
// Whether two pixels differ by more than 16 levels in a colour channel.
bool farApart (juce::Colour p, juce::Colour q)
{
    // Alpha is ignored, and a difference of exactly 16 still counts as near.
    auto far = [] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y) > 16; };
    return far (p.getRed(), q.getRed()) || far (p.getGreen(), q.getGreen()) || far (p.getBlue(), q.getBlue());
}
} // namespace

// At most 0.05 % of pixels may be far apart; for 1000 × 500 pixels that is up to 250.
bool looksTheSame (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    long differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (farApart (da.getPixelColour (x, y), db.getPixelColour (x, y)))
                ++differing;
    return differing * 10000 <= (long) a.getWidth() * a.getHeight() * 5;
}

// Returns -1 when `shown` or `repainted` is invalid or any of the three differ in bounds, so
// callers can tell a mismatch from a count of zero.
long countStalePixels (const juce::Image& before, const juce::Image& shown, const juce::Image& repainted)
{
    if (! shown.isValid() || ! repainted.isValid() || before.getBounds() != shown.getBounds()
        || shown.getBounds() != repainted.getBounds())
        return -1;

    const auto stale = test::stalePixels (before, shown, repainted);
    return (long) std::count (stale.begin(), stale.end(), true);
}

// Yellow marks a stale pixel and red a pixel far from `b`; the rest shows `a` as a dim grey
// between 64 and 128. When the stale list is empty, nothing is yellow.
juce::Image differences (const juce::Image& a, const juce::Image& b, const juce::Image& before)
{
    const auto stale = test::stalePixels (before, a, b);
    juce::Image marks (juce::Image::RGB, a.getWidth(), a.getHeight(), false);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto grey = (juce::uint8) (64 + p.getBrightness() * 64);
            marks.setPixelAt (x, y, ! stale.empty() && stale[(size_t) (y * a.getWidth() + x)] ? juce::Colours::yellow
                                    : farApart (p, b.getPixelAt (x, y))                         ? juce::Colours::red
                                                                                                : juce::Colour (grey, grey, grey));
        }
    return marks;
}

} // namespace vellmark::e2e
