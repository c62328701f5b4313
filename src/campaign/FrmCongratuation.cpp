/*
 * Builds and shows a fixed-size modeless dialog from its constructor. Its message and buttons
 * depend on whether the registry's edition is offered the campaign. On each activation it plays
 * the applause sound and focuses the visible button. Yes hides the dialog and asks the registry
 * for the entry form; No only hides it. The registry is held by reference, so it must outlive the
 * dialog, which is deleted once it is closed.
 */
#include "campaign/FrmCongratuation.h"

#include "app/ScreenUnits.h"
#include "app/WindowPlacement.h"
#include "campaign/CampaignRules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tintwork {

FrmCongratuation::FrmCongratuation(WindowRegistry& forms, QWidget* owner)
    : QDialog(owner, fixedDialogFlags()), forms_(forms) {
    using layout::toPixels;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Checking"));
    setMinimumSize(toPixels(4515), toPixels(2565));

    LblMessage = new QLabel(this);
    CmdYes = new QPushButton(QStringLiteral("&Yes"), this);
    CmdNo = new QPushButton(QStringLiteral("&No"), this);
    for (QPushButton* button : {CmdYes, CmdNo})
        button->setMinimumSize(toPixels(1215), toPixels(375));
    CmdYes->setDefault(true);
    setTabOrder(CmdYes, CmdNo);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdYes);
    buttons->addWidget(CmdNo);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(toPixels(240), toPixels(240), toPixels(180), toPixels(180));
    column->addWidget(LblMessage, 1, Qt::AlignTop);
    column->addLayout(buttons);

    connect(CmdYes, &QPushButton::clicked, this, &FrmCongratuation::CmdYes_Click);
    connect(CmdNo, &QPushButton::clicked, this, &FrmCongratuation::CmdNo_Click);

    const QString& edition = forms_.state.editionName;
    CmdYes->setVisible(campaignOffered(edition));
    // When Yes is hidden, No becomes Close, which is then the only way out because Esc is
    // swallowed.
    CmdNo->setText(campaignOffered(edition) ? QStringLiteral("&No") : QStringLiteral("&Close"));
    // The label breaks lines at LF; the message keeps its CR LF pairs.
    LblMessage->setText(congratulationText(edition).remove(u'\r'));
    adjustSize();
    // The dialog is sized to the message first and then fixed, so its height follows the text's
    // line count and the player cannot resize it.
    setFixedSize(size());
    centreWindow(*this, screenArea(*this));
    show();
}

bool FrmCongratuation::event(QEvent* event) {
    // This fires on every activation, not only the first, so the applause plays again each time
    // the dialog regains focus.
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(event);
}

void FrmCongratuation::keyPressEvent(QKeyEvent* event) {
    // No Cancel button: Esc would reject the dialog and, closing it, unload it.
    if (event->key() == Qt::Key_Escape) {
        // Accepting and returning keeps QDialog from ever seeing Esc, so it cannot reject the
        // dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmCongratuation::Form_Activate() {
    forms_.playEffect(QStringLiteral("Applause.wav"), Sound::Mode::Async);
    (CmdYes->isHidden() ? CmdNo : CmdYes)->setFocus();
}

void FrmCongratuation::CmdYes_Click() {
    // The dialog is hidden rather than closed, so WA_DeleteOnClose does not delete it here.
    hide();
    forms_.showEntryForm();
}

void FrmCongratuation::CmdNo_Click() {
    hide();
}

} // namespace tintwork
