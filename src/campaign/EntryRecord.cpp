#include "campaign/EntryRecord.h"

#include "campaign/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

namespace {

// The texts of the record's fields, in their order, before any quoting.
QStringList recordTexts(const EntryInputs& in) {
    QStringList texts(EntryRecord::kFieldCount);
    const auto set = [&texts](RecordField field, const QString& text) { texts[int(field)] = text; };
    set(RecordField::Edition, in.edition);
    set(RecordField::InstallationCode, in.installationCode);
    set(RecordField::MachineName, in.machineName);
    set(RecordField::LogonName, in.logonName);
    set(RecordField::EntryTime, in.entryTime);
    set(RecordField::StartingDate, in.startingDate);
    set(RecordField::Moves, QString::number(in.moves));
    set(RecordField::Duration, QString::number(in.duration));
    set(RecordField::CorrectTiles, in.correctTiles);
    set(RecordField::CompleteHelp, in.completeHelp);
    set(RecordField::FullName, in.fullName);
    set(RecordField::EmailAccount, in.emailAccount);
    set(RecordField::Country, in.country);
    set(RecordField::Sex, in.sex == Sex::Male ? kMaleText : kFemaleText);
    set(RecordField::Age, in.age);
    set(RecordField::Income, in.income);
    set(RecordField::Occupation, in.occupation);
    return texts;
}

} // namespace

EntryRecord::EntryRecord(const EntryInputs& in) {
    const QStringList texts = recordTexts(in);
    for (const RecordColumn& column : kRecordColumns) {
        const QString& text = texts.at(int(column.field));
        fields_.append(column.alwaysQuoted ? quotedField(text) : plainField(text));
    }
}

QByteArray EntryRecord::fileBytes() const {
    return line().toUtf8() + "\r\n";
}

namespace {

// A new file beside the record, for the player's eyes only, written straight
// through: a disk that fills up half-way gives a short write, which Qt's buffer
// would report with no reason ("Unknown error"); the next write then fails with
// the system's reason. Closed for real before it is renamed (Windows renames no
// open file, and QTemporaryFile keeps its file open until it is destroyed);
// removed unless kept.
class RecordDraft {
public:
    explicit RecordDraft(const QDir& folder) {
        for (int attempt = 0; attempt < 100 && !file_.isOpen(); ++attempt) {
            file_.setFileName(folder.filePath(
                QStringLiteral(".TWkForm-%1")
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
            created_ = file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                                  QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    ~RecordDraft() {
        if (created_ && !kept_)
            file_.remove();
    }
    bool writeAll(const QByteArray& bytes) {
        for (qint64 done = 0; file_.isOpen() && done < bytes.size();) {
            const qint64 count = file_.write(bytes.constData() + done, bytes.size() - done);
            if (count <= 0)
                return false;
            done += count;
        }
        return file_.isOpen();
    }
    QString errorString() const { return file_.errorString(); }
    QString fileName() const { return file_.fileName(); }
    void close() { file_.close(); }
    void keep() { kept_ = true; }

private:
    QFile file_;
    bool created_ = false; // removed unless kept; a name found taken is never touched
    bool kept_ = false;
};

} // namespace

QString EntryRecord::write(const QString& filePath) const {
    // A new file beside the record, renamed over it: whatever stood at the
    // record's name (a link, a FIFO) is replaced, never followed or opened.
    const QFileInfo target(filePath);
    RecordDraft file(target.absoluteDir());
    bool written = file.writeAll(fileBytes());
    QString reason = file.errorString();
    file.close();
    if (written) {
        reason = replaceFile(file.fileName(), filePath);
        written = reason.isEmpty();
        if (written)
            file.keep();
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
