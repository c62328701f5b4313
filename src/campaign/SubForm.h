#pragma once

#include "campaign/EntryRecord.h"
#include "campaign/Transfer.h"
#include "shell/Forms.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace tintwork {

// The campaign entry form: personal data, Submit writes the entry record beside
// the program and uploads it; the status bar follows the upload. Cancel hides
// the form (an upload under way goes on), the close box unloads it.
// The controls carry their designer names as object names.
class SubForm : public QWidget {
    Q_OBJECT
public:
    explicit SubForm(Forms& forms);
    ~SubForm() override;

    // Enables Submit exactly when none of the six entries is blank.
    void CheckEntry();
    // Sends the record file to the campaign server and waits, handling events,
    // until the transfer has ended.
    void UploadEntry();

    // The text of the status bar's one panel.
    QString statusText() const;
    Transfer& transfer() { return Inet1; }

protected:
    bool event(QEvent* event) override;

private:
    Forms& forms_;
    Transfer Inet1;

    QLabel* LblNote = nullptr;
    QLabel* LblWarningMessage = nullptr;
    QLineEdit* TxtFullname = nullptr;
    QLineEdit* TxtEmailAccount = nullptr;
    QLineEdit* TxtCountry = nullptr;
    QRadioButton* OptMale = nullptr;
    QRadioButton* OptFemale = nullptr;
    QComboBox* CmbAge = nullptr;
    QComboBox* CmbIncome = nullptr;
    QLineEdit* TxtOccupation = nullptr;
    QPushButton* CmdSubmit = nullptr;
    QPushButton* CmdCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* panel1_ = nullptr;

    void createInstructions();
    QGroupBox* createPersonalFrame();
    QGroupBox* createStatisticsFrame();
    void createButtons();
    void createStatusBar();
    void arrangeTabOrder();

    void Form_Load();
    void Form_Activate();
    void CmdSubmit_Click();
    void CmdCancel_Click();
    void Inet1_StateChanged(int State);

    EntryInputs entryInputs() const;
    void setStatusText(const QString& text);
};

} // namespace tintwork
