#pragma once

#include "shell/Forms.h"

#include <QFrame>
#include <QTimer>

class QLabel;

namespace tintwork {

// The first window of every run: logo, version and edition while two sounds play,
// then it hands over to the main window and unloads itself.
class frmSplash : public QFrame {
    Q_OBJECT
public:
    // The form's load: fills the labels and shows the window.
    explicit frmSplash(Forms& forms);

    // The hand-over; runs once, on the first tick after the window is on the screen.
    void Timer1_Timer();

private:
    Forms& forms_;
    QTimer Timer1;
    QLabel* LblVersion = nullptr;
    QLabel* LblProductName = nullptr;
    bool handedOver_ = false;
    int ticksWaited_ = 0;

    void buildControls();
    void Form_Load();
    bool onScreen() const;
};

} // namespace tintwork
