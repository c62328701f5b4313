#include "shell/PlatformServices.h"

#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace tintwork {

QString OsSystemNames::machineName() {
    return QSysInfo::machineHostName();
}

QString OsSystemNames::logonName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString OsSystemNames::systemInfoProgram() {
    // System profilers first (what a player expects from "System Info"), then the
    // desktops' own information centres, then a system monitor as a last resort.
    static const QStringList candidates{
        QStringLiteral("hardinfo2"),
        QStringLiteral("hardinfo"),
        QStringLiteral("kinfocenter"),
        QStringLiteral("cpu-x"),
        QStringLiteral("lshw-gtk"),
        QStringLiteral("mate-system-monitor"),
        QStringLiteral("gnome-system-monitor"),
    };
    for (const QString& name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

} // namespace tintwork
