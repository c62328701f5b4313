#include "shell/MDIForm1.h"

#include "game/Desktop.h"
#include "game/Layout.h"
#include "game/TileView.h"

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
    MDIForm_Load();
    show();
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

    desktop_ = new Desktop(forms_, *this);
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
    move(screen.x() + toPixels(std::floor((float(screenTwips.width()) - LastWidth) / 2)),
         screen.y() + toPixels(std::floor((float(screenTwips.height()) - float(LastHeight)) / 2)));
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
    if (state == layout::WindowState::Normal &&
        (outcome.frameWidth != frameWidth() || outcome.frameHeight != frameHeight())) {
        s.LayoutBusy = true;
        setFrameSize(outcome.frameWidth, outcome.frameHeight);
        s.LayoutBusy = false;
    }
    s.TileWidth = outcome.tile.width;
    s.TileHeight = outcome.tile.height;
    desktop_->layoutBoard();
    LastWidth = frameWidth();
    LastHeight = int(std::lround(frameHeight()));
}

void MDIForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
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

void MDIForm1::setStatusPanels(const std::array<QString, 3>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (panels_[i]->text() != texts[i])
            panels_[i]->setText(texts[i]);
}

} // namespace tintwork
