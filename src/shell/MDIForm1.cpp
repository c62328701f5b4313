#include "shell/MDIForm1.h"

#include "app/WindowPlacement.h"
#include "game/Desktop.h"
#include "game/Layout.h"
#include "game/TileView.h"
#include "shell/X11Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <cmath>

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
    dragEnd_.setInterval(50);
    connect(&dragEnd_, &QTimer::timeout, this, [this] {
        if (x11::pointerButtonHeld())
            return;
        dragEnd_.stop();
        MDIForm_Resize();
    });
    MDIForm_Load();
}

void MDIForm1::showLoaded() {
    desktop_->start();
    show();
    restoreAspectHints();
}

void MDIForm1::MDIForm_Initialize() {
    forms_.state.LayoutBusy = true;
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
    statusBar()->setSizeGripEnabled(true);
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
}

void MDIForm1::MDIForm_Load() {
    GameState& s = forms_.state;
    setWindowTitle(QStringLiteral("Tintwork - [") + s.editionName + u']');

    desktop_ = new Desktop(forms_);
    connect(desktop_, &Desktop::statusTextsChanged, this, &MDIForm1::setStatusPanels);
    boardWindow_ = mdiArea_->addSubWindow(desktop_, Qt::FramelessWindowHint);
    boardWindow_->move(0, 0);
    desktop_->layoutBoard();
    boardWindow_->show();
    desktop_->setFocus();
    menuBar()->addMenu(desktop_->gameMenu());
    s.TileWidth = toTwips(desktop_->tile(1)->width());
    s.TileHeight = toTwips(desktop_->tile(1)->height());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSizeF screenTwips(toTwips(screen.width()), toTwips(screen.height()));
    const QSizeF frame = layout::initialFrameSize(s.N, {s.TileWidth, s.TileHeight}, screenTwips);
    setFrameSize(float(frame.width()), float(frame.height()));
    mdiArea_->setBackground(desktop_->palette().color(QPalette::Window));
    LastWidth = frameWidth();
    LastHeight = int(std::lround(frameHeight()));
    centreWindow(*this, screenArea(*this));
    desktop_->UpdateStatusBar();
    s.LayoutBusy = false;
}

float MDIForm1::frameWidth() const {
    return toTwips(width());
}
float MDIForm1::frameHeight() const {
    return toTwips(height());
}

void MDIForm1::setFrameSize(float widthTwips, float heightTwips) {
    resize(toPixels(widthTwips), toPixels(heightTwips));
}

void MDIForm1::MDIForm_Resize() {
    GameState& s = forms_.state;
    if (s.LayoutBusy || !desktop_)
        return;
    const layout::WindowState state = isMinimized()   ? layout::WindowState::Minimized
                                      : isMaximized() ? layout::WindowState::Maximized
                                                      : layout::WindowState::Normal;
    const layout::ResizeOutcome outcome =
        layout::resizeFrame(state, frameWidth(), frameHeight(), LastWidth, LastHeight,
                            frameHeight(), {s.TileWidth, s.TileHeight}, s.N);
    if (!outcome.layout)
        return;
    const bool sizeChanged =
        state == layout::WindowState::Normal && outcome.driver != layout::Driver::None;
    if (sizeChanged && x11::pointerButtonHeld())
        followDrag(outcome);
    else if (sizeChanged)
        applyRule(layout::fitFrame(outcome, room(), s.N), true);
    else
        applyRule(outcome, false);
}

// While the window manager drives the size by the pointer, setting a size of
// our own would fight it (each step answered by a second configure, the two
// sizes taking turns). The window manager keeps the shape from our aspect
// hints; the board follows, and the rule sets the exact size on release.
void MDIForm1::followDrag(const layout::ResizeOutcome& outcome) {
    GameState& s = forms_.state;
    s.TileWidth = outcome.tile.width;
    s.TileHeight = outcome.tile.height;
    desktop_->layoutBoard();
    dragEnd_.start();
}

void MDIForm1::applyRule(const layout::ResizeOutcome& outcome, bool sizeFrame) {
    GameState& s = forms_.state;
    if (sizeFrame) {
        const QPoint corner = frameGeometry().topLeft();
        s.LayoutBusy = true;
        if (QSize(toPixels(outcome.frameWidth), toPixels(outcome.frameHeight)) != size())
            setFrameSize(outcome.frameWidth, outcome.frameHeight);
        keepOnScreen(corner);
        s.LayoutBusy = false;
    }
    s.TileWidth = outcome.tile.width;
    s.TileHeight = outcome.tile.height;
    desktop_->layoutBoard();
    LastWidth = frameWidth();
    LastHeight = int(std::lround(frameHeight()));
    restoreAspectHints();
}

QSizeF MDIForm1::room() const {
    const QSize decoration = frameGeometry().size() - size();
    const QSize room = screenArea(*this).size() - decoration;
    return {toTwips(room.width()), toTwips(room.height())};
}

// Puts the outer frame back at `corner`, moved inside the screen's area as far
// as it fits there. Placing it also when it fits: after a resize by the
// program, the window manager may shift the frame by its title bar.
void MDIForm1::keepOnScreen(QPoint corner) {
    move(layout::keptInside(QRect(corner, frameGeometry().size()), screenArea(*this)));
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

void MDIForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    restoreAspectHints();
}

// Qt rewrites the window manager's size hints whenever it sizes or places the
// window, so the board's shape is restated after each of those.
void MDIForm1::restoreAspectHints() {
    x11::keepAspect(*this, layout::frameAspectHints(forms_.state.N));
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
