/*
 * Carries out tintwork-reg's commands on a Hive: run picks the command from the first argument and
 * hands the rest to query, add, remove, exportKeys or importFile. Each command checks its own
 * arguments, turns KEY through keyPath into a path without its root ("" for HKLM itself) and opens
 * a HiveSession to read or to write; the writing ones call commit last. Faults travel as
 * exceptions that run turns into messages and exit statuses: UsageError gives 2 and the usage
 * text, while Failure and HiveError give 1. Export and import use the text form of HiveText, and
 * an import reads and checks the whole file before opening its session.
 */
#include "tools/RegTool.h"

#include "settings/Settings.h"
#include "tools/HiveText.h"

#include <QFile>
#include <QTextStream>
#include <QtEndian>

namespace tintwork {

namespace {

// The exit statuses that run returns, in the order the usage text lists them.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// Shown in place of the empty name, and accepted in any case as the default value's name.
const QString kDefaultName = QStringLiteral("(Default)");

// Caught in run, which prints its message, if any, and then the usage.
struct UsageError {
    QString message;
};
// Caught in run, which prints only the message.
struct Failure {
    QString message;
};

// "(Default)" and "" name the key's default value.
QString valueName(const QString& arg) {
    // Checked before the name is mapped, so "(Default)" and "" always pass.
    if (hasControlCharacter(arg))
        throw UsageError{QStringLiteral("A value name cannot hold control characters.")};
    // "(default)" or "(DEFAULT)" gives the empty name as well.
    return arg.compare(kDefaultName, Qt::CaseInsensitive) == 0 ? QString() : arg;
}

QString shownName(const QString& name) {
    return name.isEmpty() ? kDefaultName : name;
}

// A key argument: a faulty path is a usage error.
QString keyArg(const QString& arg) {
    // A faulty KEY is the caller's mistake, so its HiveTextError becomes a UsageError, exit status
    // 2 with the usage, not 1.
    try {
        return keyPath(arg);
    } catch (const HiveTextError& e) {
        throw UsageError{e.message};
    }
}

// REG_DWORD is shown as a number only when it holds exactly 4 bytes: 01 00 ff 7f, read
// little-endian, gives 0x7fff0001. Any other type or size falls through to spaced hex bytes, "01
// 00 ff 7f".
QString shownData(const RegValue& value) {
    if (isTextType(value.type))
        return textBeforeNul(value.data);
    if (value.type == REG_DWORD && value.data.size() == 4)
        return QStringLiteral("0x%1").arg(qFromLittleEndian<quint32>(value.data.constData()), 8, 16,
                                          QLatin1Char('0'));
    return QString::fromLatin1(value.data.toHex(' '));
}

// One tab-separated line per value: name, type name, byte count, data.
void printValue(QTextStream& out, const QString& name, const RegValue& value) {
    out << shownName(name) << '\t' << regTypeName(value.type) << '\t' << value.data.size() << '\t'
        << shownData(value) << '\n';
}

// "-" opens standard input instead of a file. A file that cannot be opened is a Failure, so exit
// status 1.
QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    const bool opened =
        fileName == u"-" ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened)
        throw Failure{QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString())};
    return file.readAll();
}

// Returns the Failure rather than throwing it, so callers write throw missingKey(path).
Failure missingKey(const QString& path) {
    return Failure{QStringLiteral("The key %1 does not exist.").arg(shownKey(path))};
}

} // namespace

// The placeholders are filled in order, and kMaxImportBytes >> 20 turns 16 << 20 bytes into 16 MB.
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
               "An import writes at most %4 MB (key paths, value names and bytes); a larger\n"
               "one is refused whole.\n"
               "Exit status: 0 done, 1 missing key, value or file, or a bad file, 2 bad usage.\n")
        .arg(hive_.location())
        .arg(kMaxKeyDepth)
        .arg(kMaxKeyNameBytes)
        .arg(kMaxImportBytes >> 20);
}

// No arguments at all give a UsageError with an empty message, so only the usage is printed. A
// help request prints the usage and still returns 0.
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
        err << "tintwork-reg: " << hive_.location() << ": " << e.what() << '\n';
        return kFailed;
    }
}

void RegTool::query(const QStringList& args, QTextStream& out) const {
    if (args.size() < 1 || args.size() > 2)
        throw UsageError{QStringLiteral("query takes KEY and an optional NAME.")};
    const QString path = keyArg(args[0]);
    HiveSession session(hive_, HiveSession::Read);
    // The empty path is the root, which needs no existence check.
    if (!path.isEmpty() && !session.keyExists(path))
        throw missingKey(path);
    if (args.size() == 1) {
        for (const NamedValue& named : session.values(path))
            printValue(out, named.name, named.value);
        return;
    }
    // NAME is mapped only here, after the key is found, so a missing key is reported before a bad
    // name.
    const QString name = valueName(args[1]);
    const auto value = session.value(path, name);
    if (!value)
        throw Failure{QStringLiteral("The value \"%1\" does not exist in %2.")
                          .arg(shownName(name), shownKey(path))};
    printValue(out, name, *value);
}

// Options and positional arguments may come in any order, and a repeated option overwrites the
// earlier one.
void RegTool::add(const QStringList& args) const {
    QStringList positional;
    std::optional<QString> data;
    std::optional<int> size;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--data" || arg == u"--size") {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("%1 needs a value.").arg(arg)};
            // The word after --data or --size is taken as its value even if it begins with "--",
            // since ++i skips it past the option checks.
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
    // --data is required, and it may be an empty text.
    if (positional.isEmpty() || positional.size() > 2 || !data)
        throw UsageError{QStringLiteral("add takes KEY, an optional NAME and --data TEXT.")};
    const QString path = keyArg(positional[0]);
    if (path.isEmpty())
        throw UsageError{QStringLiteral("The root HKLM holds no values; name a key below it.")};
    const QString name = valueName(positional.value(1));

    HiveSession session(hive_, HiveSession::Write);
    // The key is created before its current value is read; for a new key there is no value, and
    // the slot stays 0.
    session.createKey(path);
    // An explicit --size wins. Otherwise a REG_SZ value being replaced gives its byte count: a
    // 50-byte "Moves" set to "7" is stored as 50 bytes again. Any other type, or no value yet,
    // gives 0.
    int slot = size.value_or(0);
    if (!size) {
        // Replacing a text keeps its slot, as the game's own writes do.
        const auto current = session.value(path, name);
        if (current && current->type == REG_SZ)
            slot = int(current->data.size());
    }
    // Always stored as REG_SZ, whatever type a replaced value had.
    session.setValue(path, name, {REG_SZ, slotBytes(*data, slot)});
    // Reached only when every step above succeeded; a throw leaves commit uncalled.
    session.commit();
}

void RegTool::remove(const QStringList& args) const {
    if (args.size() < 1 || args.size() > 2)
        throw UsageError{QStringLiteral("delete takes KEY and an optional NAME.")};
    const QString path = keyArg(args[0]);
    if (path.isEmpty())
        throw UsageError{QStringLiteral("The root HKLM cannot be deleted.")};
    HiveSession session(hive_, HiveSession::Write);
    // Checked before NAME is read, so a missing key is reported first.
    if (!session.keyExists(path))
        throw missingKey(path);
    if (args.size() == 2) {
        const QString name = valueName(args[1]);
        // deleteValue's false for an absent value becomes a Failure, exit status 1.
        if (!session.deleteValue(path, name))
            throw Failure{QStringLiteral("The value \"%1\" does not exist in %2.")
                              .arg(shownName(name), shownKey(path))};
    } else {
        // Without NAME the key goes, with all below it.
        session.deleteKey(path);
    }
    session.commit();
}

void RegTool::exportKeys(const QStringList& args, QTextStream& out) const {
    if (args.size() > 1)
        throw UsageError{QStringLiteral("export takes at most one KEY.")};
    // With no KEY the path is the root's "", and everything below it is exported.
    const QString path = args.isEmpty() ? QString() : keyArg(args[0]);
    HiveSession session(hive_, HiveSession::Read);
    if (!path.isEmpty() && !session.keyExists(path))
        throw missingKey(path);
    // The header comes first because an import refuses text without it.
    out << kHiveTextHeader << '\n';
    for (const QString& key : session.keysBelow(path)) {
        // A blank line goes before each key's line, and its values follow it.
        out << '\n' << keyLine(key) << '\n';
        for (const NamedValue& named : session.values(key))
            out << valueLine(named) << '\n';
    }
}

void RegTool::importFile(const QStringList& args) const {
    if (args.size() != 1)
        throw UsageError{QStringLiteral("import takes one FILE.")};
    QList<HiveTextKey> keys;
    try {
        // The file is read as UTF-8 and parsed whole before any session opens, so a faulty file
        // writes nothing.
        keys = parseHiveText(QString::fromUtf8(readAll(args[0])));
    } catch (const HiveTextError& e) {
        // A parse fault becomes a Failure naming the file, so exit status 1 and no usage.
        throw Failure{QStringLiteral("%1: %2; nothing was imported.").arg(args[0], e.message)};
    }
    HiveSession session(hive_, HiveSession::Write);
    for (const HiveTextKey& key : keys) {
        // Each key is created even when it has no values, so an exported empty key comes back.
        session.createKey(key.path);
        for (const NamedValue& named : key.values)
            session.setValue(key.path, named.name, named.value);
    }
    session.commit();
}

} // namespace tintwork
