/*
 * A size grip that only hands the resize to startSystemResize(), so Qt's own grip never moves the
 * window.
 */
#include "shell/SystemSizeGrip.h"
#include "shell/WindowSystem.h"

#include <QMouseEvent>
#include <QWindow>

namespace tintwork {

SystemSizeGrip::SystemSizeGrip(QWidget* parent) : QSizeGrip(parent) {}

void SystemSizeGrip::mousePressEvent(QMouseEvent* event) {
    // Accepted even when ignored, so the press never reaches the parent widget.
    event->accept();
    QWindow* window = this->window()->windowHandle();
    if (event->button() != Qt::LeftButton || !window)
        return;
    // The grip sits in the bottom right corner, or bottom left in a right-to-left layout, so that
    // corner is resized.
    const Qt::Edges corner = Qt::BottomEdge | (isLeftToRight() ? Qt::RightEdge : Qt::LeftEdge);
    startSystemResize(*window, corner);
}

void SystemSizeGrip::mouseMoveEvent(QMouseEvent* event) {
    // Moves and releases are taken here without QSizeGrip's handling, which would resize the
    // window itself.
    event->accept();
}

void SystemSizeGrip::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

} // namespace tintwork
