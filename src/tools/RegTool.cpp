#include "tools/RegTool.h"

#include "settings/Settings.h"

#include <QFile>
#include <QTextStream>
#include <QtEndian>

namespace tintwork {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// Larger values are surely a typing error (the registry's own limit is about 1 MB).
constexpr int kMaxValueSize = 1 << 20;
// Deeper or longer key paths are surely a mistake too; the store grows with the
// square of a path's length, since every key above it is stored as well.
constexpr int kMaxKeyDepth = 32;
constexpr int kMaxKeyNameBytes = 255;

const QString kDefaultName = QStringLiteral("(Default)");

struct UsageError {
    QString message;
};
struct Failure {
    QString message;
};

bool hasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// "HKLM\SOFTWARE\Tintwork" gives "SOFTWARE\Tintwork"; the root alone gives "".
QString keyPath(const QString& arg) {
    const QStringList parts = arg.split(u'\\', Qt::SkipEmptyParts);
    const bool rooted =
        !parts.isEmpty() && (parts[0].compare(u"HKLM", Qt::CaseInsensitive) == 0 ||
                             parts[0].compare(u"HKEY_LOCAL_MACHINE", Qt::CaseInsensitive) == 0);
    if (!rooted)
        throw UsageError{
            QStringLiteral("A key starts with HKLM\\ or HKEY_LOCAL_MACHINE\\: \"%1\"").arg(arg)};
    if (hasControlCharacter(arg))
        throw UsageError{QStringLiteral("A key name cannot hold control characters.")};
    const QStringList names = parts.mid(1);
    if (names.size() > kMaxKeyDepth)
        throw UsageError{QStringLiteral("A key path can be at most %1 levels deep below HKLM; "
                                        "this one has %2.")
                             .arg(kMaxKeyDepth)
                             .arg(names.size())};
    for (const QString& name : names)
        if (name.toUtf8().size() > kMaxKeyNameBytes)
            throw UsageError{QStringLiteral("A key name can be at most %1 bytes long; \"%2...\" "
                                            "has %3.")
                                 .arg(kMaxKeyNameBytes)
                                 .arg(name.left(20))
                                 .arg(name.toUtf8().size())};
    return names.join(u'\\');
}

QString shownKey(const QString& path) {
    return path.isEmpty() ? QStringLiteral("HKLM") : QStringLiteral("HKLM\\") + path;
}

// "(Default)" and "" name the key's default value.
QString valueName(const QString& arg) {
    if (hasControlCharacter(arg))
        throw UsageError{QStringLiteral("A value name cannot hold control characters.")};
    return arg.compare(kDefaultName, Qt::CaseInsensitive) == 0 ? QString() : arg;
}

QString shownName(const QString& name) {
    return name.isEmpty() ? kDefaultName : name;
}

bool isTextType(quint32 type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

QString shownData(const RegValue& value) {
    if (isTextType(value.type))
        return textBeforeNul(value.data);
    if (value.type == REG_DWORD && value.data.size() == 4)
        return QStringLiteral("0x%1").arg(qFromLittleEndian<quint32>(value.data.constData()), 8, 16,
                                          QLatin1Char('0'));
    return QString::fromLatin1(value.data.toHex(' '));
}

void printValue(QTextStream& out, const QString& name, const RegValue& value) {
    out << shownName(name) << '\t' << regTypeName(value.type) << '\t' << value.data.size() << '\t'
        << shownData(value) << '\n';
}

// ---- the export text -------------------------------------------------------------------
//
//   TINTWORK HIVE 1
//   [HKLM\SOFTWARE\Tintwork]
//   @=REG_SZ:16:"007-042-000-999"
//   "Moves"=REG_SZ:50:"0"
//   "Flags"=REG_BINARY:4:hex:01,00,ff,7f
//
// A value line is NAME=TYPE:BYTE-COUNT:DATA. NAME is @ for the default value or a
// quoted name; DATA is quoted bytes or hex bytes, followed by NUL bytes up to the
// count. Quoted text escapes ", \ and every byte outside printable ASCII as \xHH,
// so the file is plain ASCII and gives back every byte. Lines starting with ; are
// comments.

QString quoted(const QByteArray& bytes) {
    QString text = QStringLiteral("\"");
    for (const char ch : bytes) {
        const auto c = static_cast<uchar>(ch);
        if (c == '"' || c == '\\')
            text += u'\\' + QChar(c);
        else if (c >= 0x20 && c < 0x7f)
            text += QChar(c);
        else
            text += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return text + u'"';
}

QString valueLine(const NamedValue& named) {
    const RegValue& value = named.value;
    QString data;
    if (isTextType(value.type)) {
        QByteArray head = value.data;
        while (head.endsWith('\0'))
            head.chop(1);
        data = quoted(head);
    } else {
        data = QStringLiteral("hex:") + QString::fromLatin1(value.data.toHex(','));
    }
    const QString name = named.name.isEmpty() ? QStringLiteral("@") : quoted(named.name.toUtf8());
    return QStringLiteral("%1=%2:%3:%4")
        .arg(name, regTypeName(value.type), QString::number(value.data.size()), data);
}

struct ImportedKey {
    QString path;
    QList<NamedValue> values;
};

struct ParseError {
    QString message;
};

// Reads one value line from left to right.
class LineParser {
public:
    explicit LineParser(const QString& line) : line_(line) {}

    NamedValue value() {
        NamedValue named;
        if (!eat(u'@'))
            named.name = QString::fromUtf8(quotedBytes());
        expect(u'=', "\"=\" after the value's name");
        const QString typeName = upTo(u':');
        const auto type = regTypeFromName(typeName);
        if (!type)
            throw ParseError{QStringLiteral("unknown value type \"%1\"").arg(typeName)};
        expect(u':', "\":\" after the type");
        const QString countText = upTo(u':');
        bool ok = false;
        const int count = countText.toInt(&ok);
        if (!ok || count < 0 || count > kMaxValueSize)
            throw ParseError{QStringLiteral("bad byte count \"%1\"").arg(countText)};
        expect(u':', "\":\" after the byte count");
        QByteArray data = peek() == u'"' ? quotedBytes() : hexBytes();
        skipSpaces();
        if (pos_ < line_.size())
            throw ParseError{QStringLiteral("unexpected text after the data")};
        if (data.size() > count)
            throw ParseError{QStringLiteral("%1 bytes of data do not fit in a byte count of %2")
                                 .arg(data.size())
                                 .arg(count)};
        data.append(QByteArray(count - data.size(), '\0'));
        named.value = RegValue{*type, data};
        return named;
    }

private:
    const QString& line_;
    qsizetype pos_ = 0;

    QChar peek() const { return pos_ < line_.size() ? line_[pos_] : QChar(); }
    bool eat(QChar c) {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }
    void expect(QChar c, const char* what) {
        if (!eat(c))
            throw ParseError{QStringLiteral("expected %1").arg(QLatin1String(what))};
    }
    void skipSpaces() {
        while (peek().isSpace())
            ++pos_;
    }
    QString upTo(QChar c) {
        const qsizetype end = line_.indexOf(c, pos_);
        const QString part = line_.mid(pos_, end < 0 ? -1 : end - pos_);
        pos_ += part.size();
        return part;
    }
    QByteArray quotedBytes() {
        expect(u'"', "a quoted text");
        QByteArray bytes;
        while (pos_ < line_.size()) {
            const QChar c = line_[pos_++];
            if (c == u'"')
                return bytes;
            if (c != u'\\') {
                bytes += QString(c).toUtf8();
                continue;
            }
            const QChar escaped = peek();
            ++pos_;
            if (escaped == u'"' || escaped == u'\\') {
                bytes += char(escaped.unicode());
            } else if (escaped == u'x') {
                bool ok = false;
                const uint byte = line_.mid(pos_, 2).toUInt(&ok, 16);
                if (!ok || line_.mid(pos_, 2).size() != 2)
                    throw ParseError{QStringLiteral("\\x needs two hex digits")};
                bytes += char(byte);
                pos_ += 2;
            } else {
                throw ParseError{QStringLiteral("unknown escape \"\\%1\"").arg(escaped)};
            }
        }
        throw ParseError{QStringLiteral("a quoted text has no closing quote")};
    }
    QByteArray hexBytes() {
        if (line_.mid(pos_, 4) != u"hex:")
            throw ParseError{QStringLiteral("expected quoted text or hex: bytes")};
        pos_ += 4;
        QString digits = line_.mid(pos_).simplified().remove(u' ');
        pos_ = line_.size();
        if (digits.isEmpty())
            return {};
        QByteArray bytes;
        for (const QString& pair : digits.split(u',')) {
            bool ok = false;
            const uint byte = pair.toUInt(&ok, 16);
            if (!ok || pair.size() != 2)
                throw ParseError{QStringLiteral("bad hex byte \"%1\"").arg(pair)};
            bytes += char(byte);
        }
        return bytes;
    }
};

QList<ImportedKey> parseHiveText(const QString& text) {
    QList<ImportedKey> keys;
    bool headerSeen = false;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        try {
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            if (!headerSeen) {
                if (line != QLatin1String(kHiveTextHeader))
                    throw ParseError{QStringLiteral("not a tintwork-reg export (the first line "
                                                    "must be \"%1\")")
                                         .arg(QLatin1String(kHiveTextHeader))};
                headerSeen = true;
            } else if (line.startsWith(u'[') && line.endsWith(u']')) {
                QString path;
                try {
                    path = keyPath(line.mid(1, line.size() - 2));
                } catch (const UsageError& e) {
                    throw ParseError{e.message};
                }
                if (path.isEmpty())
                    throw ParseError{QStringLiteral("the root HKLM holds no values")};
                keys.append({path, {}});
            } else if (keys.isEmpty()) {
                throw ParseError{QStringLiteral("a value before the first [key]")};
            } else {
                keys.last().values.append(LineParser(line).value());
            }
        } catch (const ParseError& e) {
            throw ParseError{QStringLiteral("line %1: %2").arg(i + 1).arg(e.message)};
        }
    }
    if (!headerSeen)
        throw ParseError{QStringLiteral("the file is empty")};
    return keys;
}

QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    const bool opened =
        fileName == u"-" ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened)
        throw Failure{QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString())};
    return file.readAll();
}

Failure missingKey(const QString& path) {
    return Failure{QStringLiteral("The key %1 does not exist.").arg(shownKey(path))};
}

} // namespace

QString RegTool::usage() const {
    return QStringLiteral(
               "Usage: tintwork-reg COMMAND ...\n"
               "Looks at and changes Tintwork's saved settings, kept in\n"
               "  %1\n"
               "\n"
               "  query KEY [NAME]                   list the values of KEY, or one value:\n"
               "                                     name, type, byte count, text\n"
               "  add KEY [NAME] --data TEXT [--size N]\n"
               "                                     store a text value (REG_SZ), creating KEY\n"
               "  delete KEY [NAME]                  delete a value, or KEY with all below it\n"
               "  export [KEY]                       print KEY and all below it (everything\n"
               "                                     when omitted) as text\n"
               "  import FILE                        load such text back (- reads standard "
               "input)\n"
               "\n"
               "KEY is written like HKLM\\SOFTWARE\\Tintwork\\Demo (or HKEY_LOCAL_MACHINE\\...).\n"
               "A KEY is at most %2 levels deep below HKLM, each name at most %3 bytes.\n"
               "NAME \"(Default)\" is the key's default value, which add also stores when NAME\n"
               "is omitted. --size N sets the stored byte count (at least the text and its\n"
               "NUL); without it a text value that add replaces keeps its byte count.\n"
               "Exit status: 0 done, 1 missing key, value or file, or a bad file, 2 bad usage.\n")
        .arg(hive_.filePath())
        .arg(kMaxKeyDepth)
        .arg(kMaxKeyNameBytes);
}

int RegTool::run(const QStringList& args, QTextStream& out, QTextStream& err) const {
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    try {
        if (command == u"query")
            query(rest, out);
        else if (command == u"add")
            add(rest);
        else if (command == u"delete")
            remove(rest);
        else if (command == u"export")
            exportKeys(rest, out);
        else if (command == u"import")
            importFile(rest);
        else if (command == u"help" || command == u"--help" || command == u"-h")
            out << usage();
        else
            throw UsageError{command.isEmpty()
                                 ? QString()
                                 : QStringLiteral("Unknown command \"%1\".").arg(command)};
        return kDone;
    } catch (const UsageError& e) {
        if (!e.message.isEmpty())
            err << "tintwork-reg: " << e.message << '\n';
        err << usage();
        return kBadUsage;
    } catch (const Failure& e) {
        err << "tintwork-reg: " << e.message << '\n';
        return kFailed;
    } catch (const HiveError& e) {
        err << "tintwork-reg: " << hive_.filePath() << ": " << e.what() << '\n';
        return kFailed;
    }
}

void RegTool::query(const QStringList& args, QTextStream& out) const {
    if (args.size() < 1 || args.size() > 2)
        throw UsageError{QStringLiteral("query takes KEY and an optional NAME.")};
    const QString path = keyPath(args[0]);
    HiveSession session(hive_, HiveSession::Read);
    if (!path.isEmpty() && !session.keyExists(path))
        throw missingKey(path);
    if (args.size() == 1) {
        for (const NamedValue& named : session.values(path))
            printValue(out, named.name, named.value);
        return;
    }
    const QString name = valueName(args[1]);
    const auto value = session.value(path, name);
    if (!value)
        throw Failure{QStringLiteral("The value \"%1\" does not exist in %2.")
                          .arg(shownName(name), shownKey(path))};
    printValue(out, name, *value);
}

void RegTool::add(const QStringList& args) const {
    QStringList positional;
    std::optional<QString> data;
    std::optional<int> size;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--data" || arg == u"--size") {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("%1 needs a value.").arg(arg)};
            const QString optionValue = args[++i];
            if (arg == u"--data") {
                data = optionValue;
                continue;
            }
            bool ok = false;
            size = optionValue.toInt(&ok);
            if (!ok || *size < 0 || *size > kMaxValueSize)
                throw UsageError{
                    QStringLiteral("--size takes a byte count 0..%1.").arg(kMaxValueSize)};
        } else if (arg.startsWith(u"--")) {
            throw UsageError{QStringLiteral("Unknown option \"%1\".").arg(arg)};
        } else {
            positional.append(arg);
        }
    }
    if (positional.isEmpty() || positional.size() > 2 || !data)
        throw UsageError{QStringLiteral("add takes KEY, an optional NAME and --data TEXT.")};
    const QString path = keyPath(positional[0]);
    if (path.isEmpty())
        throw UsageError{QStringLiteral("The root HKLM holds no values; name a key below it.")};
    const QString name = valueName(positional.value(1));

    HiveSession session(hive_, HiveSession::Write);
    session.createKey(path);
    int slot = size.value_or(0);
    if (!size) {
        // Replacing a text keeps its slot, as the game's own writes do.
        const auto current = session.value(path, name);
        if (current && current->type == REG_SZ)
            slot = int(current->data.size());
    }
    session.setValue(path, name, {REG_SZ, slotBytes(*data, slot)});
    session.commit();
}

void RegTool::remove(const QStringList& args) const {
    if (args.size() < 1 || args.size() > 2)
        throw UsageError{QStringLiteral("delete takes KEY and an optional NAME.")};
    const QString path = keyPath(args[0]);
    if (path.isEmpty())
        throw UsageError{QStringLiteral("The root HKLM cannot be deleted.")};
    HiveSession session(hive_, HiveSession::Write);
    if (!session.keyExists(path))
        throw missingKey(path);
    if (args.size() == 2) {
        const QString name = valueName(args[1]);
        if (!session.deleteValue(path, name))
            throw Failure{QStringLiteral("The value \"%1\" does not exist in %2.")
                              .arg(shownName(name), shownKey(path))};
    } else {
        session.deleteKey(path);
    }
    session.commit();
}

void RegTool::exportKeys(const QStringList& args, QTextStream& out) const {
    if (args.size() > 1)
        throw UsageError{QStringLiteral("export takes at most one KEY.")};
    const QString path = args.isEmpty() ? QString() : keyPath(args[0]);
    HiveSession session(hive_, HiveSession::Read);
    if (!path.isEmpty() && !session.keyExists(path))
        throw missingKey(path);
    out << kHiveTextHeader << '\n';
    for (const QString& key : session.keysBelow(path)) {
        out << '\n' << '[' << shownKey(key) << "]\n";
        for (const NamedValue& named : session.values(key))
            out << valueLine(named) << '\n';
    }
}

void RegTool::importFile(const QStringList& args) const {
    if (args.size() != 1)
        throw UsageError{QStringLiteral("import takes one FILE.")};
    QList<ImportedKey> keys;
    try {
        keys = parseHiveText(QString::fromUtf8(readAll(args[0])));
    } catch (const ParseError& e) {
        throw Failure{QStringLiteral("%1: %2; nothing was imported.").arg(args[0], e.message)};
    }
    HiveSession session(hive_, HiveSession::Write);
    for (const ImportedKey& key : keys) {
        session.createKey(key.path);
        for (const NamedValue& named : key.values)
            session.setValue(key.path, named.name, named.value);
    }
    session.commit();
}

} // namespace tintwork
