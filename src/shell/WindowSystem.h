#pragma once

#include "app/Platform.h"

#include <Qt>
#include <memory>

class QWindow;

namespace tintwork {

// What the program asks of the window system it runs on. One file per platform,
// which CMake chooses: X11Window.cpp on Linux, WindowSystemWindows.cpp.

// Called before the application object is made: the window-system platform Qt
// starts with, where the player has not chosen one.
void chooseWindowPlatform();

// The pointer's buttons as this window system tells them.
std::unique_ptr<Pointer> makeSystemPointer();

// Hands a resize of `window` by the pointer, its button just pressed, to the
// window manager, at `edges`.
void startSystemResize(QWindow& window, Qt::Edges edges);

// True where a normal window's size is the program's own and the window system
// only suggests one (natively on Wayland): the frame asks for its own size again
// when the compositor gives back a size it remembers from an earlier drag.
bool windowSizeIsOwn();

// How much wider than its title's text a window must be for its title bar
// (the window manager's, or Qt's own natively on Wayland) to show the title
// whole; 0 where the system widens a dialog for its title itself.
int titleBarReserve();

} // namespace tintwork
