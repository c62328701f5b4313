/*
 * Finds the system-information tool the way the registry would answer, with a program hive
 * standing in for the registry. read() gets one value through machineValue(), which chooses the
 * hive for the platform and passes it to valueIn(). read() turns that value into text: strings
 * lose their closing NUL, and DWORDs become "&h" and hex. systemInfoProgram() tries the tool's own
 * path key first, then a folder key. hiveWritable() is the write check that machineValue() applies
 * on Linux.
 */
#include "shell/SystemInfoLookup.h"

#include "settings/FilePath.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace tintwork {

namespace {

// Walks up to the nearest folder that exists: for "/a/b/c" where only "/a" exists, "/a" is
// checked. It stops at a root, whose parent is itself.
bool folderWritable(QString folder) {
    // The nearest folder that exists is where the file (and its journal) would go.
    while (!folder.isEmpty() && !QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return QFileInfo(folder).isWritable();
}

// Key paths match after normalizing and without regard to case.
bool sameKey(const QString& a, const QString& b) {
    return normalizeKeyPath(a).compare(normalizeKeyPath(b), Qt::CaseInsensitive) == 0;
}

// The bytes a caller gets back: one NUL at the returned size is not part of the text.
QByteArray trimmed(const QByteArray& data) {
    // Only one trailing NUL is dropped: "ab\0\0" gives "ab\0".
    return data.endsWith('\0') ? data.left(data.size() - 1) : data;
}

// Short data is padded with zero bytes and extra bytes are ignored: bytes 2A 00 00 00 give "&h2A",
// and a single byte 01 gives "&h1".
QString dwordText(const QByteArray& data) {
    char bytes[4] = {0, 0, 0, 0};
    std::copy_n(data.constData(), std::min<qsizetype>(data.size(), 4), bytes);
    return QStringLiteral("&h") + QString::number(qFromLittleEndian<quint32>(bytes), 16).toUpper();
}

} // namespace

bool hiveWritable(const Hive& hive) {
    if (hive.isInMemory())
        return true;
    const QFileInfo file(hive.location());
    // A hive file that does not exist yet is writable when the folder it would be made in is.
    if (!file.exists())
        return folderWritable(file.absolutePath());
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // Beyond the file system's answer, the file needs at least one write permission bit. Its
    // folder must also be writable, for the journal.
    return file.isWritable() && (file.permissions() & anyWrite) &&
           folderWritable(file.absolutePath());
}

std::optional<RegValue> KeyLookup::osOwnedValue(const QString& key, const QString& name) const {
    // Only the tool's path value has an answer from the system; each other key or value falls
    // through as not found.
    if (!sameKey(key, kSysInfoKey) || name.compare(kSysInfoValue, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString program = names_.systemInfoProgram();
    if (program.isEmpty())
        return std::nullopt;
    // Stored in the local 8-bit encoding with a closing NUL, like a registry string, so read()
    // trims it like a stored one.
    return RegValue{REG_SZ, program.toLocal8Bit() + '\0'};
}

bool KeyLookup::valueIn(const Hive& hive, const QString& key, const QString& name,
                        std::optional<RegValue>& value) const {
    try {
        HiveSession session(hive, HiveSession::Read);
        const bool keyThere = session.keyExists(key);
        if (keyThere)
            value = session.value(key, name);
        // The system's answer also fills in when the key is absent, so a hive without the key
        // still yields the tool.
        if (!value)
            value = osOwnedValue(key, name);
        return keyThere || value;
    } catch (const HiveError&) {
        return false;
    }
}

KeyLookup::Result KeyLookup::read(quint32 root, const QString& key, const QString& name,
                                  QString& text) const {
    const QString before = text;
    // Emptied first, so that every Failed or Error return leaves `text` empty.
    text.clear();
    if (root != kMachineKeyRoot || !hive_)
        return Result::Failed;
    std::optional<RegValue> value;
    if (!machineValue(key, name, value))
        return Result::Failed;
    // Values larger than the fixed query buffer fail, just as an over-long registry query would.
    if (!value || value->data.size() > kValueBufferSize)
        return Result::Failed;
    if (value->data.isEmpty())
        return Result::Error; // nothing to trim

    switch (value->type) {
    case REG_SZ:
        text = QString::fromLocal8Bit(trimmed(value->data));
        break;
    case REG_DWORD:
        text = dwordText(value->data);
        break;
    default:
        text = before;
        break;
    }
    return Result::Found;
}

std::optional<QString> KeyLookup::systemInfoProgram() const {
    QString path;
    switch (read(kMachineKeyRoot, kSysInfoKey, kSysInfoValue, path)) {
    case Result::Found: // started as it stands, not tested first
        // A value of another type leaves `path` empty, and an embedded NUL would cut the path
        // short when started.
        if (path.isEmpty() || path.contains(QChar(0)))
            return std::nullopt; // not text, or not a path a process can be started from
        return path;
    // An empty value stops the search: the folder key is not tried.
    case Result::Error:
        return std::nullopt;
    case Result::Failed:
        break;
    }
    if (read(kMachineKeyRoot, kSysInfoFolderKey, kSysInfoFolderValue, path) != Result::Found)
        return std::nullopt;
    const QString program = joinPath(path, kSysInfoFileName);
    // The folder must give an existing file, so a stale folder entry yields nothing.
    if (path.isEmpty() || path.contains(QChar(0)) || !QFileInfo(program).isFile())
        return std::nullopt;
    return program;
}

} // namespace tintwork
