#include "campaign/EntryRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace tintwork {

namespace {

std::filesystem::path nativePath(const QString& path) {
#ifdef _WIN32
    return path.toStdWString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

} // namespace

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

namespace {

// A temporary file written straight through: a disk that fills up half-way gives a
// short write, which Qt's buffer would report with no reason ("Unknown error");
// the next write then fails with the system's reason.
class DirectTemporaryFile : public QTemporaryFile {
public:
    using QTemporaryFile::QTemporaryFile;
    bool openDirect() { return QTemporaryFile::open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    bool writeAll(const QByteArray& bytes) {
        for (qint64 done = 0; done < bytes.size();) {
            const qint64 count = write(bytes.constData() + done, bytes.size() - done);
            if (count <= 0)
                return false;
            done += count;
        }
        return true;
    }
};

} // namespace

QString EntryRecord::write(const QString& filePath) const {
    // A new file beside the record, renamed over it: whatever stood at the
    // record's name (a link, a FIFO) is replaced, never followed or opened.
    const QFileInfo target(filePath);
    DirectTemporaryFile file(target.absoluteDir().filePath(QStringLiteral(".TWkForm-XXXXXX")));
    bool written = file.openDirect() && file.writeAll(fileBytes());
    QString reason = file.errorString();
    if (written) {
        std::error_code error;
        std::filesystem::rename(nativePath(file.fileName()), nativePath(filePath), error);
        written = !error;
        if (written)
            file.setAutoRemove(false);
        else
            reason = QString::fromLocal8Bit(error.message());
    }
    if (written)
        return QString();
    return QStringLiteral("The entry could not be saved in \"%1\": %2.")
        .arg(QDir::toNativeSeparators(filePath), reason);
}

bool isInstallationCode(const QString& code) {
    // Anchored at the very end: "$" alone would let a trailing line break through.
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{3}-[0-9]{3}-[0-9]{3}-[0-9]{3}")));
    return shape.match(code).hasMatch();
}

QString remoteRecordName(const QString& installationCode) {
    return isInstallationCode(installationCode) ? installationCode + QStringLiteral(".csv")
                                                : QString();
}

} // namespace tintwork
