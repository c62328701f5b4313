#include "campaign/EntryRecord.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tintwork {

QString quotedField(const QString& text) {
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString plainField(const QString& text) {
    static const QRegularExpression special(QStringLiteral("[,\"\\r\\n]"));
    return text.contains(special) ? quotedField(text) : text;
}

EntryRecord::EntryRecord(const EntryInputs& in) {
    fields_ = {
        plainField(in.edition),
        plainField(in.installationCode),
        quotedField(in.machineName),
        quotedField(in.logonName),
        plainField(in.entryTime),
        plainField(in.startingDate),
        QString::number(in.moves),
        QString::number(in.duration),
        plainField(in.correctTiles),
        plainField(in.completeHelp),
        quotedField(in.fullName),
        quotedField(in.emailAccount),
        plainField(in.country),
        in.sex == Sex::Male ? QStringLiteral("Male") : QStringLiteral("Female"),
        quotedField(in.age),
        quotedField(in.income),
        quotedField(in.occupation),
    };
}

QByteArray EntryRecord::fileBytes() const {
    return line().toUtf8() + "\r\n";
}

bool EntryRecord::write(const QString& filePath, QString* problem) const {
    QFile file(filePath);
    const QByteArray bytes = fileBytes();
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(bytes) == bytes.size() && file.flush();
    if (!written && problem)
        *problem = QStringLiteral("The entry could not be saved in \"%1\": %2.")
                       .arg(QDir::toNativeSeparators(filePath), file.errorString());
    return written;
}

bool isInstallationCode(const QString& code) {
    static const QRegularExpression shape(QStringLiteral("^[0-9]{3}-[0-9]{3}-[0-9]{3}-[0-9]{3}$"));
    return shape.match(code).hasMatch();
}

QString remoteRecordName(const QString& installationCode) {
    return isInstallationCode(installationCode) ? installationCode + QStringLiteral(".csv")
                                                : QString();
}

} // namespace tintwork
