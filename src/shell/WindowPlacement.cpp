#include "shell/WindowPlacement.h"

#include "game/Layout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tintwork {

namespace {

void centreFrame(QWidget& window, const QRect& area) {
    // For a window, move() places the outer frame.
    window.move(layout::centredTopLeft(window.frameGeometry().size(), area));
}

// Centres its window once more when the window is first exposed, then goes.
class CentreWhenFramed : public QObject {
public:
    CentreWhenFramed(QWidget& window, const QRect& area)
        : QObject(&window), window_(window), area_(area) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_.windowHandle() &&
            window_.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            centreFrame(window_, area_);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
    QRect area_;
};

} // namespace

Qt::WindowFlags fixedDialogFlags(Qt::WindowType kind) {
    return kind | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
           Qt::WindowCloseButtonHint;
}

QRect screenArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void centreWindow(QWidget& window, const QRect& area) {
    centreFrame(window, area);
    if (window.isVisible())
        return;
    window.winId(); // the native window that will be exposed
    window.windowHandle()->installEventFilter(new CentreWhenFramed(window, area));
}

} // namespace tintwork
