#pragma once

#include "app/WindowRegistry.h"
#include "campaign/EntryRecord.h"
#include "campaign/LazyTransfer.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace tintwork {

// The campaign entry form: personal data, Submit writes the entry record into
// the player's data folder and uploads it; the status bar follows the upload.
// Cancel hides the form (an upload under way goes on), the close box unloads it.
// The controls carry their designer names as object names.
class SubForm : public QWidget {
    Q_OBJECT
public:
    explicit SubForm(WindowRegistry& forms);
    ~SubForm() override;

    // Enables Submit exactly when the six entries are complete (see entryComplete).
    void CheckEntry();
    // Sends the record file to the campaign server and waits, handling events,
    // until the transfer has ended.
    void UploadEntry();
    // Gives up an upload under way, so that a wait for it ends at once: the
    // form is being unloaded and the program may be ending.
    void abandonUpload() { Inet1.abandon(); }

    // The text of the status bar's one panel.
    QString statusText() const;
    LazyTransfer& transfer() { return Inet1; }

protected:
    bool event(QEvent* event) override;

private:
    WindowRegistry& forms_;
    LazyTransfer Inet1;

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
    // Set while a modal window of the form's own (a message box) holds the
    // activation; coming back from it is not a return to the form.
    bool coveredByOwnModal_ = false;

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
    void Inet1_StateChanged(UploadState State);

    EntryInputs entryInputs() const;
    // The seven entries of the player, the rest left empty.
    EntryInputs personalInputs() const;
    QString recordPath() const;
    void setStatusText(const QString& text);
};

} // namespace tintwork
