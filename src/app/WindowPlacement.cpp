#include "app/WindowPlacement.h"

#include "app/ScreenUnits.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tintwork {

namespace {

// A fixed size is fixed anew; any other size goes as far down as the
// window's smallest size allows.
void reduceSize(QWidget& window, QSize size) {
    if (window.minimumSize() == window.maximumSize())
        window.setFixedSize(size);
    else
        window.resize(size);
}

QSize decorationOf(const QWidget& window) {
    return window.frameGeometry().size() - window.size();
}

void centreFrame(QWidget& window, const QRect& over) {
    const QSize decoration = decorationOf(window);
    const layout::Placement placed =
        layout::placeWindow(window.size(), decoration, over, screenArea(window));
    if (placed.size != window.size())
        reduceSize(window, placed.size);
    // For a window, move() places the outer frame.
    window.move(placed.topLeft);
}

// Centres its window once more when the window is first exposed, and again
// when the window manager's frame turns out to be another than the one it was
// centred with: some (KWin, fluxbox) tell the frame's extents only after the
// window is shown. Goes after a second.
class CentreWhenFramed : public QObject {
public:
    CentreWhenFramed(QWidget& window, const QRect& over)
        : QObject(&window), window_(window), over_(over) {
        check_.setInterval(kCheckMs);
        connect(&check_, &QTimer::timeout, this, &CentreWhenFramed::recheck);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_.windowHandle() &&
            window_.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            centre();
            check_.start();
        }
        return false;
    }

private:
    static constexpr int kCheckMs = 50;
    static constexpr int kChecks = 20;
    QWidget& window_;
    QRect over_;
    QSize centredWith_;
    QTimer check_;
    int checks_ = 0;

    void centre() {
        centreFrame(window_, over_);
        centredWith_ = decorationOf(window_);
    }
    void recheck() {
        if (decorationOf(window_) != centredWith_)
            centre();
        if (++checks_ == kChecks)
            deleteLater();
    }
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

void centreWindow(QWidget& window, const QRect& over) {
    centreFrame(window, over);
    if (window.isVisible())
        return;
    window.winId(); // the native window that will be exposed
    window.windowHandle()->installEventFilter(new CentreWhenFramed(window, over));
}

void centreOnOwner(QWidget& window) {
    const QWidget* owner = window.parentWidget();
    centreWindow(window, owner ? owner->window()->frameGeometry() : screenArea(window));
}

} // namespace tintwork
