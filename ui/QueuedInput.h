#pragma once

// Input that Xlib has already read off the X connection but nobody has
// handled yet.
//
// JUCE 7 on Linux reads X events only when the X connection's socket turns
// readable. Any other Xlib call on the message thread (a sync, or a property
// read while painting) can move events that are waiting on the socket into
// Xlib's own queue; the socket is then empty, and the message loop sleeps in
// poll() until the next event arrives. On a quiet display, with a panel that
// repaints only what changes, none may come: a click or the window's close
// request then waits until the mouse moves.

namespace vellui
{

// Hands any events waiting in Xlib's queue to JUCE's reader, as if the
// socket had turned readable. Costs one look at the queue's length when it
// is empty (no round trip to the X server). Every editor calls it from its
// 33 ms timer, so nothing waits longer than a tick. Does nothing without an
// X display.
void handleQueuedInput();

} // namespace vellui
