#pragma once

#include "game/FrameSizer.h"
#include "game/GameClock.h"
#include "game/Layout.h"
#include "shell/Forms.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <optional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace tintwork {

class Desktop;

// The frame window: title, the board as its one child, the status bar, and the
// rule that scales the board with the frame (when, is FrameSizer's to say).
class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Initialises and loads the frame, which loads the board; shown by showLoaded().
    explicit MDIForm1(Forms& forms);
    // What the player sees of the load: the board's clock starts and the frame shows.
    void showLoaded();

    Desktop* desktop() const { return desktop_; }
    QString statusPanelText(int panel) const;
    void setStatusPanels(const StatusTexts& texts);

    // LastWidth and LastHeight live here; empty until the load.
    const std::optional<layout::FrameSizer>& sizer() const { return sizer_; }

    // While set, the frame's resize handling does nothing.
    bool LayoutBusy = false;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Forms& forms_;
    QMdiArea* mdiArea_ = nullptr;
    QMdiSubWindow* boardWindow_ = nullptr;
    Desktop* desktop_ = nullptr;
    std::array<QLabel*, 3> panels_{};
    std::optional<layout::FrameSizer> sizer_;
    // The quiet period after the last size that ends a resize (FrameSizer's),
    // and the clock the sizes are timed by.
    QTimer quiet_;
    QElapsedTimer clock_;

    void MDIForm_Initialize();
    void MDIForm_Load();
    void MDIForm_Resize();
    void createStatusBar();
    void setFrameSize(float widthTwips, float heightTwips);
    void resizeSettled();
    void askForSize(QSize frame);
    void layOut(layout::TileSize tile);
    layout::WindowState currentState() const;
    QSize room() const;
};

} // namespace tintwork
