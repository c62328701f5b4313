#pragma once

#include "game/Layout.h"

class QWidget;

namespace tintwork::x11 {

// Both do nothing (and the query says false) unless the program runs on X11.

// Adds the aspect range and base size to the window's WM_NORMAL_HINTS, keeping
// the hints Qt wrote there. Qt rewrites the property whenever it sizes the
// window, so this is called again after such changes; it writes only when the
// aspect is missing, since a rewrite makes the window manager configure again.
// `hints` are in the window's own (logical) pixels.
void keepAspect(QWidget& window, const layout::AspectHints& hints);

// True while a mouse button is held anywhere on the display. While the window
// manager resizes a window by the pointer it holds the grab, so the window
// itself never sees the button's release.
bool pointerButtonHeld();

} // namespace tintwork::x11
