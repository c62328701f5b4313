#include "campaign/SubForm.h"

#include "app/ScreenUnits.h"
#include "app/WindowPlacement.h"
#include "campaign/CampaignRules.h"
#include "campaign/UploadTexts.h"
#include "game/GameClock.h"
#include "settings/Startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

#include <utility>

namespace tintwork {

using layout::toPixels;

namespace {

template <class W> W* control(QWidget* parent, const char* name) {
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A caption left of its field, from the design's left edge up to the field. The
// design's widths were made for a narrower font; a caption that does not fit
// on one line takes two, centred on its field, rather than being cut off.
// The caption is the field's buddy, so a screen reader names the field by it.
QLabel* caption(QWidget* field, const QString& text, int left) {
    auto* label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    const int x = toPixels(left);
    const int width = field->x() - x - 4;
    const QFontMetrics metrics(label->font());
    const bool wrap = metrics.horizontalAdvance(text) > width;
    label->setWordWrap(wrap);
    const int height = metrics.height() * (wrap ? 2 : 1);
    label->setGeometry(x, field->geometry().center().y() - height / 2 + 1, width, height);
    return label;
}

// How long a state of the upload stands before "Uploading file..." comes back.
constexpr int kUploadPassMs = 250;

} // namespace

SubForm::SubForm(WindowRegistry& forms) : QWidget(nullptr, Qt::Window), forms_(forms) {
    setObjectName(QStringLiteral("SubForm"));
    setWindowTitle(QStringLiteral("Entry Form"));
    setWindowFlags(fixedDialogFlags(Qt::Window));
    // The close box unloads the form; the registry's pointer clears itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(toPixels(5220), toPixels(6090));
    QFont small = font(); // the size the layout was made for
    small.setPointSizeF(8.25);
    setFont(small);

    createInstructions();
    QGroupBox* personal = createPersonalFrame();
    personal->setGeometry(toPixels(QRect(240, 1080, 4695, 1812)));
    QGroupBox* statistics = createStatisticsFrame();
    statistics->setGeometry(toPixels(QRect(240, 3000, 4695, 2055)));
    createButtons();
    createStatusBar();
    arrangeTabOrder();

    connect(&Inet1, &LazyTransfer::StateChanged, this, &SubForm::Inet1_StateChanged);
    Form_Load();

    centreWindow(*this, screenArea(*this));
}

SubForm::~SubForm() = default;

void SubForm::createInstructions() {
    LblNote = control<QLabel>(this, "LblNote");
    LblNote->setText(QStringLiteral("Instruction:"));
    LblNote->setGeometry(toPixels(QRect(240, 120, 3825, 240)));

    LblWarningMessage = control<QLabel>(this, "LblWarningMessage");
    LblWarningMessage->setText(
        QStringLiteral("To join monthly campaign and get the prize, fill in all fields and click "
                       "\"Submit\".  Quenby Harth Limited reserves all rights to determine the "
                       "winner for the month."));
    LblWarningMessage->setWordWrap(true);
    LblWarningMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Runs to the form's edge so that the text wraps into three lines as designed.
    LblWarningMessage->setGeometry(toPixels(240), toPixels(360), width() - toPixels(240),
                                   toPixels(855));
}

QGroupBox* SubForm::createPersonalFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Personal data"), this);
    frame->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));

    TxtFullname = control<QLineEdit>(frame, "TxtFullname");
    TxtFullname->setGeometry(toPixels(QRect(1560, 360, 2925, 285)));
    caption(TxtFullname, QStringLiteral("Full name"), 240);

    TxtEmailAccount = control<QLineEdit>(frame, "TxtEmailAccount");
    TxtEmailAccount->setGeometry(toPixels(QRect(1560, 840, 2925, 285)));
    caption(TxtEmailAccount, QStringLiteral("E-mail account"), 240);

    TxtCountry = control<QLineEdit>(frame, "TxtCountry");
    TxtCountry->setGeometry(toPixels(QRect(1560, 1320, 2925, 285)));
    caption(TxtCountry, QStringLiteral("Residing country"), 240);

    for (QLineEdit* field : {TxtFullname, TxtEmailAccount, TxtCountry})
        connect(field, &QLineEdit::textChanged, this, &SubForm::CheckEntry);
    return frame;
}

QGroupBox* SubForm::createStatisticsFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Statistics"), this);
    frame->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));

    OptMale = control<QRadioButton>(frame, "OptMale");
    OptMale->setText(QStringLiteral("Male"));
    OptMale->setChecked(true);
    OptMale->setGeometry(toPixels(QRect(1440, 240, 825, 210)));
    caption(OptMale, QStringLiteral("Sex"), 240);
    OptFemale = control<QRadioButton>(frame, "OptFemale");
    OptFemale->setText(QStringLiteral("Female"));
    OptFemale->setGeometry(
        toPixels(QRect(2400, 240, 1500, 210))); // wider than designed: room for the font's caption

    CmbAge = control<QComboBox>(frame, "CmbAge");
    CmbAge->addItems(ageRanges());
    CmbAge->setGeometry(toPixels(QRect(1440, 600, 3015, 315)));
    caption(CmbAge, QStringLiteral("Age"), 240);

    CmbIncome = control<QComboBox>(frame, "CmbIncome");
    CmbIncome->addItems(incomeRanges());
    CmbIncome->setGeometry(toPixels(QRect(1440, 1080, 3015, 315)));
    caption(CmbIncome, QStringLiteral("Monthly income"), 240);

    TxtOccupation = control<QLineEdit>(frame, "TxtOccupation");
    TxtOccupation->setGeometry(toPixels(QRect(1440, 1560, 3015, 285)));
    caption(TxtOccupation, QStringLiteral("Occupation"), 240);

    for (QComboBox* list : {CmbAge, CmbIncome}) {
        list->setCurrentIndex(-1); // nothing chosen yet
        // A choice, even of the entry already shown, counts as a change.
        connect(list, &QComboBox::activated, this, &SubForm::CheckEntry);
        connect(list, &QComboBox::currentIndexChanged, this, &SubForm::CheckEntry);
    }
    connect(TxtOccupation, &QLineEdit::textChanged, this, &SubForm::CheckEntry);
    for (QRadioButton* option : {OptMale, OptFemale})
        connect(option, &QRadioButton::clicked, this, &SubForm::CheckEntry);
    return frame;
}

void SubForm::createButtons() {
    CmdSubmit = control<QPushButton>(this, "CmdSubmit");
    CmdSubmit->setText(QStringLiteral("Su&bmit"));
    CmdSubmit->setEnabled(false);
    CmdSubmit->setGeometry(toPixels(QRect(2760, 5280, 1000, 405)));
    connect(CmdSubmit, &QPushButton::clicked, this, &SubForm::CmdSubmit_Click);

    CmdCancel = control<QPushButton>(this, "CmdCancel");
    CmdCancel->setText(QStringLiteral("&Cancel"));
    CmdCancel->setGeometry(toPixels(QRect(3960, 5280, 990, 405)));
    connect(CmdCancel, &QPushButton::clicked, this, &SubForm::CmdCancel_Click);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, CmdCancel, &QPushButton::click);
}

void SubForm::createStatusBar() {
    StatusBar1 = control<QStatusBar>(this, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    panel1_ = new QLabel(StatusBar1);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    StatusBar1->addWidget(panel1_, 1);
    const int barHeight = StatusBar1->sizeHint().height();
    StatusBar1->setGeometry(0, height() - barHeight, width(), barHeight);
}

void SubForm::arrangeTabOrder() {
    const QList<QWidget*> order = {TxtFullname, TxtEmailAccount, TxtCountry, OptMale,
                                   OptFemale,   CmbAge,          CmbIncome,  TxtOccupation,
                                   CmdSubmit,   CmdCancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

bool SubForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        // The program's message boxes are children of the window they speak to.
        const QWidget* modal = QApplication::activeModalWidget();
        coveredByOwnModal_ = modal && modal != this && modal->parentWidget() == this;
    } else if (event->type() == QEvent::WindowActivate) {
        // Back from a message box of its own (an upload's error, say), the
        // player retries: Submit stays enabled and the focus stays where it was.
        if (!std::exchange(coveredByOwnModal_, false))
            Form_Activate();
    }
    return QWidget::event(event);
}

void SubForm::Form_Load() {
    setWindowTitle(QStringLiteral("Entry Form - ") + forms_.state.editionName);
    // The record's folder, made only where the campaign is offered.
    QDir().mkpath(forms_.state.dataDir);
}

void SubForm::Form_Activate() {
    CmdSubmit->setEnabled(false);
    TxtFullname->setFocus();
}

void SubForm::CheckEntry() {
    CmdSubmit->setEnabled(entryComplete(personalInputs()));
}

EntryInputs SubForm::entryInputs() const {
    const GameState& state = forms_.state;
    const Settings* settings = state.settings.get();
    const auto stored = [settings](const NamedSetting& value) {
        return settings ? value.text(*settings) : QString();
    };
    EntryInputs in = personalInputs();
    in.edition = state.editionName;
    in.installationCode = settings ? settings->ReadInstallationCode() : QString();
    in.machineName = forms_.platform.names.machineName();
    in.logonName = forms_.platform.names.logonName();
    in.entryTime = generalDateText(QDateTime::currentDateTime());
    in.startingDate = stored(setting::StartingDate);
    in.moves = state.Moves;
    in.duration = state.Duration;
    in.correctTiles = statusTexts(state)[2];
    in.completeHelp = stored(setting::CompleteHelp);
    return in;
}

EntryInputs SubForm::personalInputs() const {
    EntryInputs in;
    in.fullName = TxtFullname->text();
    in.emailAccount = TxtEmailAccount->text();
    in.country = TxtCountry->text();
    in.sex = OptMale->isChecked() ? Sex::Male : Sex::Female;
    in.age = CmbAge->currentText();
    in.income = CmbIncome->currentText();
    in.occupation = TxtOccupation->text();
    return in;
}

void SubForm::CmdSubmit_Click() {
    const QString problem = EntryRecord(entryInputs()).write(recordPath());
    if (!problem.isEmpty()) {
        forms_.platform.messageBox.show(problem, mb::Critical);
        return;
    }
    UploadEntry();
}

void SubForm::CmdCancel_Click() {
    hide();
}

void SubForm::UploadEntry() {
    // The form may be unloaded by an event handled while waiting.
    const QPointer<SubForm> alive(this);
    try {
        const QString localPath = recordPath();
        const QString code =
            forms_.state.settings ? forms_.state.settings->ReadInstallationCode() : QString();
        const QString remoteName = remoteRecordName(code);
        if (remoteName.isEmpty())
            throw TransferError(QStringLiteral("The installation code \"%1\" is not valid, so "
                                               "the entry cannot be sent.")
                                    .arg(code));
        Inet1.setSettingsFile(forms_.state.programFile(QStringLiteral("campaign.ini")));
        Inet1.execute(QStringLiteral("PUT ") + localPath + u' ' + remoteName);
        // Each pass shows "Uploading file..." and then sleeps in an event loop
        // until the transfer ends or the pace timer wakes it, so the states
        // reported meanwhile stay readable and no processor time is spent waiting.
        QEventLoop pass;
        QTimer pace;
        pace.setInterval(kUploadPassMs);
        connect(&pace, &QTimer::timeout, &pass, &QEventLoop::quit);
        connect(&Inet1, &LazyTransfer::requestFinished, &pass, &QEventLoop::quit);
        pace.start();
        while (alive && Inet1.StillExecuting()) {
            setStatusText(uploadingText());
            // Once the program is quitting, a nested loop returns at once (-1)
            // without delivering anything: the transfer's end would never arrive.
            if (pass.exec() < 0)
                Inet1.abandon();
        }
    } catch (const TransferError& error) {
        forms_.platform.messageBox.show(error.description(), mb::Critical,
                                        QStringLiteral("Upload file"));
    }
}

void SubForm::Inet1_StateChanged(UploadState State) {
    const UploadStep step = uploadStep(State);
    if (step.status)
        setStatusText(*step.status);
    if (step.close) {
        try {
            Inet1.execute(QStringLiteral("CLOSE"));
        } catch (const TransferError&) {
            // Nothing to close: the connection has already gone.
        }
    }
    if (step.tellError)
        forms_.platform.messageBox.show(uploadErrorText(Inet1.ResponseInfo()), mb::Critical);
}

QString SubForm::recordPath() const {
    return forms_.state.dataFile(kRecordFileName);
}

QString SubForm::statusText() const {
    return panel1_->text();
}

void SubForm::setStatusText(const QString& text) {
    panel1_->setText(text);
}

} // namespace tintwork
