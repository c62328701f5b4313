/*
 * Builds the fixed-size About dialog from design coordinates converted by toPixels(), then fills
 * in its texts. OK, Enter, Escape and the close box all end in cmdOK_Click(), which unloads the
 * dialog through `forms_` when it is the registered instance. System Info asks KeyLookup for the
 * tool's path and starts it through the platform launcher. If no path is found or starting fails,
 * a message box says so.
 */
#include "shell/frmAbout.h"

#include "Version.h"
#include "app/ScreenUnits.h"
#include "app/TextFit.h"
#include "app/WindowPlacement.h"
#include "shell/Artwork.h"
#include "shell/MDIForm1.h"
#include "shell/SystemInfoLookup.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tintwork {

using layout::toPixels;

namespace {

const QString kLegalNotice =
    QStringLiteral("Copyright \u00a9 2026 Tintwork developers. All rights reserved.");
const QString kDisclaimer = QStringLiteral(
    "Warning: this program is protected by copyright law. Copying it or passing it on, "
    "in whole or in part, without the permission of its makers is not allowed and may "
    "be prosecuted.");
// Shown both when no tool is found and when it cannot be started.
const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");

// The etched rule from (195, 1560) to (5655, 1560): a grey line over a white one.
constexpr int kRuleLeft = 195, kRuleRight = 5655, kRuleY = 1560;

// Labels wrap and align top-left at the layout's 8.25-point size; the Qt parent takes ownership.
QLabel* label(QWidget* parent, const char* name, QRect geometry, bool bold) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = l->font();
    font.setPointSizeF(8.25);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    // Turned off so that focus on System Info does not make it the default; only OK is default.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The owner is the main window if it is loaded, otherwise none. Controls must exist before
// Form_Load() fills them, and the fixed size must be set before centring.
frmAbout::frmAbout(Forms& forms)
    : QDialog(forms.mainWindowIfLoaded(), fixedDialogFlags()), forms_(forms) {
    buildControls();
    Form_Load();
    centreOnOwner(*this);
}

void frmAbout::buildControls() {
    setObjectName(QStringLiteral("frmAbout"));
    setModal(false);
    setWindowIcon(programIcon());
    setFixedSize(toPixels(5730), toPixels(3090));
    // Set before the buttons are made, so they inherit the size; labels set their own.
    QFont small = font(); // the size the layout was made for
    small.setPointSizeF(8.25);
    setFont(small);

    // Tab order follows creation: OK, System Info, then the labels (no focus).
    cmdOK = button(this, "cmdOK", QStringLiteral("OK"), toPixels(QRect(4290, 1950, 1260, 345)));
    cmdOK->setDefault(true);
    cmdSysInfo = button(this, "cmdSysInfo", QStringLiteral("&System Info..."),
                        toPixels(QRect(4290, 2535, 1245, 345)));
    lblDescription = label(this, "lblDescription", toPixels(QRect(1950, 975, 3105, 390)), true);
    lblDisclaimer = label(this, "lblDisclaimer", toPixels(QRect(195, 1755, 3870, 1185)), false);
    QPalette red = lblDisclaimer->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    lblDisclaimer->setPalette(red);
    lblVersion = label(this, "lblVersion", toPixels(QRect(1950, 780, 3690, 225)), true);

    // The logo as a picture frame that never reacts.
    auto* Command1 = new QLabel(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(toPixels(QRect(1920, 120, 2895, 615)));
    Command1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Command1->setAlignment(Qt::AlignCenter);
    Command1->setPixmap(logoPixmap());

    // The program icon in the image's place, kept square so it is not distorted.
    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QRect imageArea = toPixels(QRect(195, 75, 1440, 1200));
    Image1->setGeometry(imageArea);
    Image1->setAlignment(Qt::AlignCenter);
    // An area of, say, 96 by 80 pixels gives an 80-pixel square icon, rendered at the screen's
    // pixel ratio.
    const int side = std::min(imageArea.width(), imageArea.height());
    Image1->setPixmap(programIcon().pixmap(QSize(side, side), devicePixelRatioF()));

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::Form_Load() {
    // Version 1, 2, 3 shows as "Version 1.2.3 (Demo)".
    const QString version =
        QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kProductName));
    lblVersion->setText(QStringLiteral("Version ") + version + QStringLiteral(" (Demo)"));
    lblDescription->setText(kLegalNotice);
    lblDisclaimer->setText(kDisclaimer);
    // In a system's dialog font the notices may need more lines than designed:
    // the legal notice has the room down to the rule, the warning down to the edge.
    fitLabelText(*lblDescription, toPixels(kRuleY) - 1);
    // The label is fitted to stay above the rule's grey line, which is drawn at toPixels(kRuleY).
    fitLabelText(*lblDisclaimer, height());
}

void frmAbout::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The white line, 2 pixels wide and one pixel lower, is drawn first. The grey line is then
    // painted over its top, giving the etched look.
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(toPixels(kRuleLeft), toPixels(kRuleY) + 1, toPixels(kRuleRight),
                     toPixels(kRuleY) + 1);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.drawLine(toPixels(kRuleLeft), toPixels(kRuleY), toPixels(kRuleRight), toPixels(kRuleY));
}

void frmAbout::cmdOK_Click() {
    // Only the instance `forms_` holds is unloaded; any other instance is just hidden.
    if (forms_.about() == this)
        forms_.unloadAbout();
    else
        hide();
}

// Enter and Escape take the OK path instead of QDialog's own, which would only hide the dialog.
void frmAbout::accept() {
    cmdOK_Click();
}
void frmAbout::reject() {
    cmdOK_Click();
}

void frmAbout::closeEvent(QCloseEvent* event) {
    // The close box also goes through the OK path, so the window closes in every case.
    event->accept();
    cmdOK_Click();
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

bool frmAbout::GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal) {
    const KeyLookup lookup(forms_.state.hive.get(), forms_.platform.names);
    // True only for Found; Failed and Error both leave KeyVal empty.
    return lookup.read(KeyRoot, KeyName, SubKeyRef, KeyVal) == KeyLookup::Result::Found;
}

void frmAbout::StartSysInfo() {
    const KeyLookup lookup(forms_.state.hive.get(), forms_.platform.names);
    const std::optional<QString> program = lookup.systemInfoProgram();
    // A failed start falls through to the same message as a missing tool.
    if (program && forms_.platform.launcher.start(*program))
        return;
    forms_.platform.messageBox.show(kUnavailable, mb::OkOnly, QString::fromLatin1(kProductName));
}

} // namespace tintwork
