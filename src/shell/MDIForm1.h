#pragma once

#include "game/GameClock.h"
#include "game/Layout.h"
#include "shell/Forms.h"

#include <QMainWindow>
#include <QTimer>
#include <array>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace tintwork {

class Desktop;

// The frame window: title, the board as its one child, the status bar, and the
// rule that scales the board with the frame.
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

    float LastWidth = 0;
    int LastHeight = 0;

    // The frame's size in twips, as the layout rule sees it.
    float frameWidth() const;
    float frameHeight() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Forms& forms_;
    QMdiArea* mdiArea_ = nullptr;
    QMdiSubWindow* boardWindow_ = nullptr;
    Desktop* desktop_ = nullptr;
    std::array<QLabel*, 3> panels_{};
    // Polls for the end of a resize that the window manager drives by the pointer.
    QTimer dragEnd_;

    void MDIForm_Initialize();
    void MDIForm_Load();
    void MDIForm_Resize();
    void createStatusBar();
    void setFrameSize(float widthTwips, float heightTwips);
    void followDrag(const layout::ResizeOutcome& outcome);
    void applyRule(const layout::ResizeOutcome& outcome, bool sizeFrame);
    void keepOnScreen(QPoint corner);
    QSizeF room() const;
    void restoreAspectHints();
};

} // namespace tintwork
