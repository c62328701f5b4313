#pragma once

#include "app/WindowRegistry.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tintwork {

// Shown when the player's own exchanges complete the picture. In the Demo
// edition it tells how to reach the developer; in any other edition it invites
// the player to the monthly campaign and opens the entry form on Yes.
class FrmCongratuation : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog: builds the message, sets the buttons, shows it (modeless).
    // `owner`: the frame it is shown over (a compositor places a window with an
    // owner over it, where it places an unowned one as it likes).
    explicit FrmCongratuation(WindowRegistry& forms, QWidget* owner = nullptr);

    QLabel* LblMessage = nullptr;
    QPushButton* CmdYes = nullptr;
    QPushButton* CmdNo = nullptr;

    void CmdYes_Click();
    void CmdNo_Click();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowRegistry& forms_;
    void Form_Activate();
};

} // namespace tintwork
