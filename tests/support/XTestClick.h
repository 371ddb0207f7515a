#pragma once

// A left click as a user gives it, through the XTEST extension. Free of the
// Xlib headers, so GoogleTest files can include it.

struct _XDisplay;

namespace vellmark::test
{

// Moves the pointer to a point of the screen, presses and releases the left
// button there, and returns once the server has it all.
void clickThroughXTest (_XDisplay* display, int x, int y);

// The same on a connection of its own to the display DISPLAY names; false
// when it cannot connect.
bool clickOnScreen (int x, int y);

// The parts of a click one at a time, each on a connection of its own and
// done once the server has it: the pointer moved to a point of the screen,
// then the left button pressed or released where the pointer is. False when
// they cannot connect.
bool moveOnScreen (int x, int y);
bool leftButtonOnScreen (bool down);

} // namespace vellmark::test
