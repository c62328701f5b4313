#pragma once

#include <QSizeGrip>

namespace tintwork {

// The status bar's size grip, handing the resize to the window manager as its
// own border would: then the window manager keeps the window's smallest size,
// and the frame sees the drag like any other. (Qt's own grip resizes the window
// itself, past the window manager's limits.) Where the window system cannot
// resize the window, the grip does nothing.
class SystemSizeGrip : public QSizeGrip {
public:
    explicit SystemSizeGrip(QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace tintwork
