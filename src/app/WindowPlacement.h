#pragma once

#include <QRect>
#include <Qt>

class QWidget;

namespace tintwork {

// A fixed-size dialog's window: a title bar with a close button and nothing
// else, so the window manager offers neither minimise nor maximise.
Qt::WindowFlags fixedDialogFlags(Qt::WindowType kind = Qt::Dialog);

// The part of the window's screen that windows may use (panels left out).
QRect screenArea(const QWidget& window);

// Centres the window's outer frame, title bar included, on `over`, all of it
// on the window's screen: a size that does not fit there is reduced, and the
// frame is moved inside the screen's area. The window manager's frame is known
// only once the window is on the screen, so a window not shown yet is placed
// again when it is first exposed.
void centreWindow(QWidget& window, const QRect& over);

// Centres the window as above on the window it belongs to, or on its screen's
// area when it has none.
void centreOnOwner(QWidget& window);

} // namespace tintwork
