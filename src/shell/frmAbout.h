#pragma once

#include "shell/Forms.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tintwork {

// The about box: icon, logo, version and edition, the legal notice, a warning
// against copying, and a button that starts the system-information tool.
// Not modal; OK, Enter, Esc and the close box unload it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(Forms& forms);

    // Reads one value below KeyRoot (kMachineKeyRoot only) into KeyVal: text for
    // REG_SZ, "&h" and hex for REG_DWORD. False, with KeyVal empty, when it cannot.
    bool GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                     QString& KeyVal);
    // Finds and starts the system-information tool, or says it is unavailable.
    void StartSysInfo();

    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Forms& forms_;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QLabel* lblVersion = nullptr;

    void buildControls();
    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();
};

} // namespace tintwork
