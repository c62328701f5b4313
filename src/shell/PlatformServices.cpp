#include "shell/PlatformServices.h"

#include "Version.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

namespace tintwork {

namespace {

QMessageBox::Icon iconForStyle(int style) {
    switch (style & 0x70) {
    case mb::Critical:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case mb::Exclamation:
        return QMessageBox::Warning;
    case mb::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int QtMessageBox::show(const QString& text, int style, const QString& title) {
    QMessageBox box(iconForStyle(style),
                    title.isEmpty() ? QString::fromLatin1(kProductName) : title, text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    // The text may carry a server's reply: never let it become a link or a picture.
    box.setTextFormat(Qt::PlainText);
    if ((style & 0xf) == mb::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return mb::Yes;
    case QMessageBox::No:
        return mb::No;
    default:
        return mb::Ok;
    }
}

bool ProcessLauncher::start(const QString& programPath) {
    if (programPath.isEmpty())
        return false;
    return QProcess::startDetached(programPath, QStringList());
}

} // namespace tintwork
