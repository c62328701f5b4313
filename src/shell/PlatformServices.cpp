#include "shell/PlatformServices.h"

#include "Version.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef MessageBox // our own class's name
#endif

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

#ifdef Q_OS_WIN
// The system's own answers through the wide calls, so that a name outside the
// ANSI code page keeps its characters; the record writes them as its other fields.
QString OsSystemNames::machineName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? QString::fromWCharArray(name, int(size)) : QString();
}

QString OsSystemNames::logonName() {
    wchar_t name[257] = {}; // UNLEN + 1
    DWORD size = 257;
    // The size returned counts the terminator.
    return GetUserNameW(name, &size) && size > 0 ? QString::fromWCharArray(name, int(size - 1))
                                                 : QString();
}
#else
QString OsSystemNames::machineName() {
    return QSysInfo::machineHostName();
}

QString OsSystemNames::logonName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}
#endif

const QStringList& OsSystemNames::systemInfoCandidates() {
    // System profilers first (what a player expects from "System Info"), then the
    // desktops' own information centres, then a system monitor as a last resort.
    static const QStringList names{
        QStringLiteral("hardinfo2"),
        QStringLiteral("hardinfo"),
        QStringLiteral("kinfocenter"),
        QStringLiteral("cpu-x"),
        QStringLiteral("lshw-gtk"),
        QStringLiteral("mate-system-monitor"),
        QStringLiteral("gnome-system-monitor"),
    };
    return names;
}

QString OsSystemNames::systemInfoProgram() {
#ifdef Q_OS_WIN
    return QString(); // Windows' own registry says where its tool is (see KeyLookup)
#else
    for (const QString& name : systemInfoCandidates()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
#endif
}

} // namespace tintwork
