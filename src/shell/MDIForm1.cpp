#include "shell/MDIForm1.h"

#include "app/WindowPlacement.h"
#include "game/Desktop.h"
#include "game/Layout.h"
#include "game/TileView.h"
#include "shell/SystemSizeGrip.h"
#include "shell/WindowSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

namespace tintwork {

using layout::toPixels;
using layout::toTwips;

MDIForm1::MDIForm1(Forms& forms) : forms_(forms) {
    MDIForm_Initialize();
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(mdiArea_);
    createStatusBar();
    quiet_.setSingleShot(true);
    clock_.start();
    connect(&quiet_, &QTimer::timeout, this, &MDIForm1::resizeSettled);
    MDIForm_Load();
}

void MDIForm1::showLoaded() {
    desktop_->start();
    show();
}

void MDIForm1::MDIForm_Initialize() {
    LayoutBusy = true;
}

void MDIForm1::createStatusBar() {
    struct Panel {
        int widthTwips;
        const char* builtText;
        const char* label;
        const char* accessibleName; // what a screen reader calls the panel
    };
    static constexpr std::array<Panel, 3> kPanels = {{
        {1000, "", "Timer", "Minutes played"},
        {2000, "", "Moved", "Moves"},
        {1000, "999/999", "Correct tiles", "Correct tiles"},
    }};
    statusBar()->setFixedHeight(toPixels(300));
    statusBar()->setSizeGripEnabled(false);
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
        auto* panel = new QLabel(QString::fromLatin1(kPanels[i].builtText), statusBar());
        // Fixed widths keep the clock's tick from relaying out the bar.
        panel->setFixedWidth(toPixels(float(kPanels[i].widthTwips)));
        panel->setToolTip(QString::fromLatin1(kPanels[i].label));
        panel->setAccessibleName(QString::fromLatin1(kPanels[i].accessibleName));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(panel);
        panels_[i] = panel;
    }
    statusBar()->addPermanentWidget(new SystemSizeGrip(statusBar()));
}

void MDIForm1::MDIForm_Load() {
    GameState& s = forms_.state;
    setWindowTitle(QStringLiteral("Tintwork - [") + s.editionName + u']');

    desktop_ = new Desktop(forms_);
    connect(&desktop_->board(), &Board::countersChanged, this,
            [this] { setStatusPanels(statusTexts(forms_.state)); });
    connect(desktop_, &Desktop::unloading, this, [this] { LayoutBusy = true; });
    boardWindow_ = mdiArea_->addSubWindow(desktop_, Qt::FramelessWindowHint);
    boardWindow_->move(0, 0);
    desktop_->layoutBoard();
    boardWindow_->show();
    desktop_->setFocus();
    menuBar()->addMenu(desktop_->gameMenu());
    menuBar()->installEventFilter(this);
    const layout::TileSize tile = desktop_->tileSize();

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSizeF screenTwips(toTwips(screen.width()), toTwips(screen.height()));
    const QSizeF frame = layout::initialFrameSize(s.N, tile, screenTwips);
    setFrameSize(float(frame.width()), float(frame.height()));
    // The window manager keeps the frame from getting smaller than the rule
    // allows (than the screen, when that is smaller still).
    setMinimumSize(layout::smallestFramePixels(s.N).boundedTo(size()));
    mdiArea_->setBackground(desktop_->palette().color(QPalette::Window));
    sizer_.emplace(s.N, tile, size());
    if (windowSizeIsOwn())
        sizer_->keepOwnSize();
    centreWindow(*this, screenArea(*this));
    desktop_->UpdateStatusBar();
    LayoutBusy = false;
}

void MDIForm1::setFrameSize(float widthTwips, float heightTwips) {
    resize(toPixels(widthTwips), toPixels(heightTwips));
}

layout::WindowState MDIForm1::currentState() const {
    if (isMinimized())
        return layout::WindowState::Minimized;
    // Full screen is laid out like maximized: a size the window manager sets.
    if (isMaximized() || isFullScreen())
        return layout::WindowState::Maximized;
    return layout::WindowState::Normal;
}

void MDIForm1::MDIForm_Resize() {
    if (LayoutBusy || !sizer_)
        return;
    const std::optional<layout::TileSize> tile = sizer_->given(
        currentState(), size(), forms_.platform.pointer.buttonHeld(), clock_.elapsed());
    // Every size restarts the quiet period that ends a resize.
    if (sizer_->waiting())
        quiet_.start(sizer_->quietMs());
    if (tile)
        layOut(*tile);
    // A compositor's old size given back: the frame's own, asked for at once.
    if (const std::optional<QSize> own = sizer_->reclaimed())
        windowHandle()->resize(*own);
}

void MDIForm1::resizeSettled() {
    if (!sizer_->waiting())
        return;
    if (!sizer_->quietPassed(forms_.platform.pointer.buttonHeld())) {
        quiet_.start(sizer_->quietMs()); // held, or let go just now
        return;
    }
    if (const std::optional<QSize> rule = sizer_->settled(size(), room())) {
        askForSize(*rule);
        quiet_.start(sizer_->quietMs()); // the answer may be no size at all
    }
    layOut(sizer_->tileFor(size()));
}

// Asked once. The frame keeps its size until the window manager answers, and
// is then laid out in whatever size it gives, the rule's or its own.
void MDIForm1::askForSize(QSize frame) {
    const QSize decoration = frameGeometry().size() - size();
    const QRect outer(frameGeometry().topLeft(), frame + decoration);
    const QPoint inside = layout::keptInside(outer, screenArea(*this));
    if (inside != outer.topLeft())
        move(inside);
    windowHandle()->resize(frame);
}

void MDIForm1::layOut(layout::TileSize tile) {
    desktop_->layoutBoard(tile);
}

QSize MDIForm1::room() const {
    const QSize decoration = frameGeometry().size() - size();
    return screenArea(*this).size() - decoration;
}

void MDIForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

bool MDIForm1::event(QEvent* event) {
    // Keys go to the board whenever the frame becomes the active window; a
    // dialog or a menu that holds the keyboard keeps its own focus.
    if (event->type() == QEvent::WindowActivate && desktop_ && !QApplication::activePopupWidget() &&
        !QApplication::activeModalWidget())
        desktop_->setFocus(Qt::ActiveWindowFocusReason);
    return QMainWindow::event(event);
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event) {
    // Esc out of a menu leaves the menu bar holding the keys, where Enter opens
    // the menu and runs what it highlights. The board's own keys (digits, Enter,
    // Backspace) go back to the board instead, and the menu bar lets go.
    if (watched == menuBar() && event->type() == QEvent::KeyPress && desktop_ &&
        !QApplication::activePopupWidget() && boardKeyAscii(*static_cast<QKeyEvent*>(event)) != 0) {
        desktop_->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(desktop_, event);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MDIForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        MDIForm_Resize();
}

void MDIForm1::closeEvent(QCloseEvent* event) {
    // Closing the frame closes the board, whose unload saves the game.
    if (desktop_)
        desktop_->Form_Unload(0);
    event->accept();
}

QString MDIForm1::statusPanelText(int panel) const {
    return panel >= 1 && panel <= 3 ? panels_[panel - 1]->text() : QString();
}

void MDIForm1::setStatusPanels(const StatusTexts& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (panels_[i]->text() != texts[i])
            panels_[i]->setText(texts[i]);
}

} // namespace tintwork
