/*
 * Checks uploaded campaign record files and turns the valid ones into one CSV table, or into the
 * single line of a drawn winner. runEntriesTool parses the options, then collectFolder lists each
 * folder's files in name order and readEntry hands each file's bytes to checkRecord. checkRecord
 * decodes UTF-8, splits the one line with splitRecord, checks each field with fieldProblem and
 * finally compares the bytes with what EntryRecord would write. Entries that pass go into an
 * EntryCollection keyed by installation code, which keeps the latest upload. Output goes through
 * tableLine, and drawIndex picks the winner by hashing the seed.
 */
#include "tools/CampaignEntries.h"

#include "campaign/CampaignRules.h"
#include "settings/EditionSettings.h"
#include "settings/GameState.h"
#include "settings/Text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>

namespace tintwork {

namespace {

// Far more than a record takes; the campaign server refuses larger uploads.
constexpr qint64 kLargestRecord = 64 * 1024;

using F = RecordField;

// A split record's values, by field.
struct Values {
    // Only a view of the split values, so the list must outlive it. Indexing uses the field's enum
    // value as the position, so callers build it only after the field count has matched
    // EntryRecord::kFieldCount.
    const QStringList& list;
    const QString& operator[](RecordField field) const { return list.at(int(field)); }
};

// Numbers fields from 1, as an operator counts columns: the field whose enum value is 1 reads
// "field 2 (" followed by its column name and ")".
QString fieldName(RecordField field) {
    return QStringLiteral("field %1 (%2)")
        .arg(int(field) + 1)
        .arg(QLatin1String(kRecordColumns[int(field)].name));
}

// A counter as the form writes it: QString::number of a value 0..2^31-1.
std::optional<qint32> counter(const QString& text) {
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    // The round trip through QString::number refuses text that toInt accepts but the form never
    // writes. For example, "+5" and "007" both read as numbers, but they do not equal "5" and "7".
    if (!ok || value < 0 || QString::number(value) != text)
        return std::nullopt;
    return value;
}

// The correct tiles "c/t" of a board of t tiles; whether the picture is complete.
std::optional<bool> pictureComplete(const QString& text) {
    // Anchored, so the whole text must be ASCII digits, a slash and ASCII digits. Each side then
    // goes through counter, which refuses leading zeros and numbers too large for qint32.
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)/([0-9]+)")));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<qint32> correct = counter(match.captured(1));
    const std::optional<qint32> total = counter(match.captured(2));
    // The total must equal the tile count of a default GameState, and the correct count may not
    // exceed it. Were tileCount() 100, "100/100" would give true and "37/100" false, while
    // "101/100" and "37/99" would give nothing.
    if (!correct || !total || *total != GameState().tileCount() || *correct > *total)
        return std::nullopt;
    return *correct == *total;
}

// What the values of a split record would be in EntryInputs; the numbers and the
// sex are checked before.
EntryInputs entryInputs(const Values& v) {
    // If moves or duration is not a counter it becomes 0, and any sex text other than kMaleText
    // becomes Female. Both callers reach here only after fieldProblem has passed those fields, so
    // neither fallback is taken in practice.
    EntryInputs in;
    in.edition = v[F::Edition];
    in.installationCode = v[F::InstallationCode];
    in.machineName = v[F::MachineName];
    in.logonName = v[F::LogonName];
    in.entryTime = v[F::EntryTime];
    in.startingDate = v[F::StartingDate];
    in.moves = counter(v[F::Moves]).value_or(0);
    in.duration = counter(v[F::Duration]).value_or(0);
    in.correctTiles = v[F::CorrectTiles];
    in.completeHelp = v[F::CompleteHelp];
    in.fullName = v[F::FullName];
    in.emailAccount = v[F::EmailAccount];
    in.country = v[F::Country];
    in.sex = v[F::Sex] == kMaleText ? Sex::Male : Sex::Female;
    in.age = v[F::Age];
    in.income = v[F::Income];
    in.occupation = v[F::Occupation];
    return in;
}

// The checks of the single fields, in the record's order; empty when all pass.
QString fieldProblem(const QString& fileName, const Values& v) {
    // Returns at the first failing check, so each file gets exactly one reason, in the record's
    // field order.
    if (v[F::Edition].isEmpty())
        return fieldName(F::Edition) + QStringLiteral(" is empty.");
    if (!campaignOffered(v[F::Edition]))
        return fieldName(F::Edition) + QStringLiteral(" is an edition without the campaign.");
    if (!isInstallationCode(v[F::InstallationCode]))
        return fieldName(F::InstallationCode) +
               QStringLiteral(" does not have the shape ddd-ddd-ddd-ddd.");
    // The file's own name, without its folder, must be the one remoteRecordName derives from the
    // record's installation code. A record cannot be filed under another installation's name.
    if (remoteRecordName(v[F::InstallationCode]) != fileName)
        return QStringLiteral("the file's name is not the installation code of ") +
               fieldName(F::InstallationCode) + QStringLiteral(" and \".csv\".");
    for (const RecordField field : {F::Moves, F::Duration})
        if (!counter(v[field]))
            return fieldName(field) + QStringLiteral(" is not a count.");
    if (!pictureComplete(v[F::CorrectTiles]))
        return fieldName(F::CorrectTiles) +
               QStringLiteral(" is not of the form n/%1.").arg(GameState().tileCount());
    // Both accepted spellings come from the setting's own text for true and for false, so they
    // follow however that setting writes the flag.
    const FlagSetting& flag = setting::CompleteHelp;
    if (v[F::CompleteHelp] != flag.value(true).second &&
        v[F::CompleteHelp] != flag.value(false).second)
        return fieldName(F::CompleteHelp) + QStringLiteral(" is neither TRUE nor FALSE.");
    if (v[F::Sex] != kMaleText && v[F::Sex] != kFemaleText)
        return fieldName(F::Sex) + QStringLiteral(" is neither Male nor Female.");
    if (!ageRanges().contains(v[F::Age]))
        return fieldName(F::Age) + QStringLiteral(" is none of the form's entries.");
    if (!incomeRanges().contains(v[F::Income]))
        return fieldName(F::Income) + QStringLiteral(" is none of the form's entries.");
    // Runs last, on values already known to be well formed. Any refusal from entryComplete is
    // therefore reported as a blank personal field.
    if (!entryComplete(entryInputs(v)))
        return QStringLiteral("a personal field is blank, which the form does not send.");
    return QString();
}

// The record's fields as the form would write these values, against the file's.
QString writingProblem(const SplitRecord& split, const QByteArray& bytes) {
    // Rebuilds the record from the parsed values with EntryRecord and compares it with the upload.
    // The first comparison goes field by field as quoted, naming the first column that differs.
    // The second goes byte for byte over the whole file. A record that parses but was not quoted
    // the way the form quotes is refused here.
    const EntryRecord record(entryInputs(Values{split.values}));
    for (const RecordColumn& column : kRecordColumns)
        if (record.fields().at(int(column.field)) != split.fields.at(int(column.field)))
            return fieldName(column.field) +
                   QStringLiteral(" is not quoted as the form quotes it.");
    if (record.fileBytes() != bytes)
        return QStringLiteral("the file is not written as the form writes a record.");
    return QString();
}

} // namespace

// Each control character becomes \x and two lower-case hex digits, padded with zeros: a tab
// becomes \x09. Every other character passes through unchanged.
QString printable(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (isControlCharacter(c))
            shown += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// Walks the line once, taking each field either as a quoted run or as the plain text up to the
// next comma. In a quoted run a doubled quote stands for one quote, and a single quote ends the
// run. Each field is kept twice: unquoted in values, and as written in fields, which
// writingProblem compares with the form's output.
SplitRecord splitRecord(const QString& line) {
    SplitRecord split;
    // Clears both lists on any failure, so a caller never sees a partly split line; it returns a
    // copy, so each error path can end in one statement.
    const auto fail = [&split](const QString& problem) {
        split.values.clear();
        split.fields.clear();
        split.problem = problem;
        return split;
    };
    qsizetype pos = 0;
    const qsizetype size = line.size();
    for (;;) {
        const qsizetype start = pos;
        // The 1-based number of the field now being read, used only in messages.
        const int number = int(split.values.size()) + 1;
        QString value;
        if (pos < size && line[pos] == u'"') {
            for (++pos;; ++pos) {
                if (pos >= size)
                    return fail(QStringLiteral("field %1 opens a double quote that it does not "
                                               "close.")
                                    .arg(number));
                if (line[pos] != u'"') {
                    value += line[pos];
                } else if (pos + 1 < size && line[pos + 1] == u'"') {
                    value += u'"';
                    ++pos;
                } else {
                    ++pos;
                    break;
                }
            }
            // Only the character after the closing quote is checked. A line break there means a
            // second line. Anything but a comma means a lone quote sat inside the field, as in
            // "a"b,.
            if (pos < size && (line[pos] == u'\r' || line[pos] == u'\n'))
                return fail(QStringLiteral("the file holds more than one line."));
            if (pos < size && line[pos] != u',')
                return fail(QStringLiteral("field %1 holds a double quote that is not doubled "
                                           "(a quote typed into the field?).")
                                .arg(number));
        } else {
            // A plain field runs to the next comma or to the end of the line. An empty line
            // therefore gives one empty field.
            pos = line.indexOf(u',', pos);
            if (pos < 0)
                pos = size;
            value = line.mid(start, pos - start);
            if (value.contains(u'"'))
                return fail(
                    QStringLiteral("field %1 holds a double quote but is not quoted.").arg(number));
            if (value.contains(u'\r') || value.contains(u'\n'))
                return fail(QStringLiteral("the file holds more than one line."));
        }
        split.values.append(value);
        split.fields.append(line.mid(start, pos - start));
        // A comma at the very end leaves pos equal to size on the next pass, which appends one
        // more empty field: "a," splits into two values.
        if (pos >= size)
            return split;
        ++pos; // the comma
    }
}

// The checks run from cheapest to dearest: size, encoding, the CR LF ending, the split, the field
// count, the single fields, then the byte-for-byte comparison. The first failure becomes the
// answer.
RecordCheck checkRecord(const QString& fileName, const QByteArray& bytes) {
    RecordCheck check;
    // readEntry reads at most kLargestRecord + 1 bytes. A larger file therefore arrives here
    // exactly one byte too big and is refused without the rest being read.
    if (bytes.size() > kLargestRecord) {
        check.problem = QStringLiteral("the file is larger than a record can be.");
        return check;
    }
    // Stateless, so this one buffer is decoded on its own. hasError then reports any invalid UTF-8
    // sequence in it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        check.problem = QStringLiteral("the file is not UTF-8 text.");
        return check;
    }
    if (!text.endsWith(QStringLiteral("\r\n"))) {
        check.problem = QStringLiteral("the record does not end in CR LF (an upload cut short?).");
        return check;
    }
    // chopped(2) takes off only the final CR LF. Any other line break left in the text is caught
    // by splitRecord as more than one line.
    const SplitRecord split = splitRecord(text.chopped(2));
    if (!split.problem.isEmpty()) {
        check.problem = split.problem;
        return check;
    }
    if (split.values.size() != EntryRecord::kFieldCount) {
        check.problem = QStringLiteral("the record has %1 fields, not %2 (a comma typed into a "
                                       "field that is not quoted?).")
                            .arg(split.values.size())
                            .arg(EntryRecord::kFieldCount);
        return check;
    }
    const Values values{split.values};
    check.problem = fieldProblem(fileName, values);
    if (check.problem.isEmpty())
        check.problem = writingProblem(split, bytes);
    if (check.problem.isEmpty()) {
        check.fields = split.values;
        // Eligible only when the help flag holds the setting's text for false and the correct
        // tiles equal the total. The checks above have already proved both fields well formed.
        check.eligible = values[F::CompleteHelp] == setting::CompleteHelp.value(false).second &&
                         pictureComplete(values[F::CorrectTiles]).value_or(false);
    }
    return check;
}

// Keeps the order of kRecordColumns and adds "Eligible" last, so the header lines up with
// tableRow, which appends the flag last too.
QStringList entryColumns() {
    QStringList names;
    for (const RecordColumn& column : kRecordColumns)
        names.append(QLatin1String(column.name));
    return names + QStringList{QStringLiteral("Eligible")};
}

// Only the very first character is tested against tab, CR and LF. For the formula starters,
// leading whitespace is skipped first, so " =1+1" and "-5" count as formulas while "a=b" does not.
bool looksLikeFormula(const QString& text) {
    static const QString starters = QStringLiteral("=+-@\uFF1D\uFF0B\uFF0D\uFF20");
    static const QString breaks = QStringLiteral("\t\r\n");
    if (text.isEmpty())
        return false;
    if (breaks.contains(text.front()))
        return true;
    const auto first =
        std::find_if_not(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
    return first != text.end() && starters.contains(*first);
}

// The apostrophe is decided on the raw value, before printable rewrites control characters: "=1+2"
// is written as '=1+2. plainField then decides the quoting of the result.
QString tableLine(const QStringList& values) {
    QStringList fields;
    for (const QString& value : values)
        fields.append(plainField(printable(looksLikeFormula(value) ? u'\'' + value : value)));
    return fields.join(u',') + QStringLiteral("\r\n");
}

// try_emplace moves the entry in only when the code is new. When the code is already kept, entry
// stays untouched and can still be compared. The older upload loses: an older newcomer comes back
// unchanged, and otherwise the newcomer is swapped in and the replaced one is returned. On equal
// times the later call wins.
std::optional<CampaignEntry> EntryCollection::add(CampaignEntry entry) {
    const QString code = entry.installationCode();
    const auto [same, added] = entries_.try_emplace(code, std::move(entry));
    if (added)
        return std::nullopt;
    if (entry.uploaded < same->second.uploaded)
        return entry;
    std::swap(same->second, entry);
    return entry;
}

// std::map iterates in key order, so the list is sorted by installation code under QString's
// ordering. drawIndex's place refers to this order.
QList<CampaignEntry> EntryCollection::entries() const {
    QList<CampaignEntry> sorted;
    sorted.reserve(qsizetype(entries_.size()));
    for (const auto& [code, entry] : entries_)
        sorted.append(entry);
    return sorted;
}

// Filters entries(), so the eligible ones keep the installation-code order that the draw relies
// on.
QList<CampaignEntry> EntryCollection::eligibleEntries() const {
    QList<CampaignEntry> eligible = entries();
    eligible.removeIf([](const CampaignEntry& entry) { return !entry.eligible; });
    return eligible;
}

// A count of 0 or less gives -1, which runEntriesTool reports as nothing to draw from. Otherwise
// the first eight digest bytes are read big-endian and reduced modulo the count: with 3 entries, a
// leading number of 10 gives place 1, the second entry.
qsizetype drawIndex(const QString& seed, qsizetype count) {
    if (count <= 0)
        return -1;
    const QByteArray hash = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256);
    return qsizetype(qFromBigEndian<quint64>(hash.constData()) % quint64(count));
}

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

struct Options {
    std::optional<QString> seed;
    QStringList folders;
};

// --draw is taken once, and only with a following argument, which may itself start with '-'. A
// second --draw, a --draw at the end, or any other argument starting with '-' makes the whole line
// bad usage, as does giving no folder.
std::optional<Options> parseOptions(const QStringList& args) {
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--draw") && i + 1 < args.size() && !options.seed)
            options.seed = args[++i];
        else if (args[i].startsWith(u'-'))
            return std::nullopt;
        else
            options.folders.append(args[i]);
    }
    if (options.folders.isEmpty())
        return std::nullopt;
    return options;
}

QString usage() {
    return QStringLiteral(
        "Usage: tintwork-entries [--draw SEED] DIR...\n"
        "Checks the campaign entries uploaded into each DIR and writes the valid ones as one\n"
        "CSV table (one entry per installation, the latest upload); each rejected file is\n"
        "named on standard error with its reason. With --draw, writes only the entry that\n"
        "the seed draws from the eligible ones.\n");
}

// One file of a folder: an entry, or the reason it is none.
std::optional<CampaignEntry> readEntry(const QFileInfo& info, QString& problem) {
    // Symbolic links are refused even when they lead to a regular file.
    if (info.isSymLink() || !info.isFile()) {
        problem = QStringLiteral("not a regular file.");
        return std::nullopt;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot be read: %1.").arg(file.errorString());
        return std::nullopt;
    }
    // Reads one byte past the limit, so checkRecord can tell a file at exactly the limit from a
    // larger one. The name is passed without its folder, as checkRecord expects.
    const RecordCheck check = checkRecord(info.fileName(), file.read(kLargestRecord + 1));
    problem = check.problem;
    if (!problem.isEmpty())
        return std::nullopt;
    // The source is made printable for messages, and the modification time stands in as the upload
    // time that add compares.
    return CampaignEntry{printable(info.filePath()), check.fields, info.lastModified(),
                         check.eligible};
}

// Adds the folder's entries; false when the folder cannot be read.
bool collectFolder(const QString& folder, EntryCollection& collection, QTextStream& err) {
    // Hidden and system entries are listed too, so every entry in the folder gets a verdict; "."
    // and ".." are left out. Name order makes the messages, and the choice between uploads of
    // equal time, the same on every run.
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir() || !dir.isReadable()) {
        err << "tintwork-entries: the folder " << printable(folder) << " cannot be read.\n";
        return false;
    }
    const QFileInfoList files = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : files) {
        QString problem;
        std::optional<CampaignEntry> entry = readEntry(info, problem);
        if (!entry) {
            err << printable(info.filePath()) << ": " << problem << '\n';
            continue;
        }
        const QString code = entry->installationCode();
        // The replaced or older upload is named by its own source, while code is the installation
        // both uploads share.
        if (const std::optional<CampaignEntry> dropped = collection.add(std::move(*entry)))
            err << dropped->source << ": an earlier upload of installation " << code
                << ", replaced by a later one.\n";
    }
    return true;
}

QStringList tableRow(const CampaignEntry& entry) {
    return entry.fields +
           QStringList{entry.eligible ? QStringLiteral("yes") : QStringLiteral("no")};
}

} // namespace

// An unreadable folder does not stop the others; it only turns the final status into 1. The header
// line is written even when no entry is valid. With --draw, the place is reported 1-based on err,
// so out holds only the table.
int runEntriesTool(const QStringList& args, QTextStream& out, QTextStream& err) {
    const std::optional<Options> options = parseOptions(args);
    if (!options) {
        err << usage();
        return kBadUsage;
    }
    EntryCollection collection;
    int status = kDone;
    for (const QString& folder : options->folders)
        if (!collectFolder(folder, collection, err))
            status = kFailed;
    out << tableLine(entryColumns());
    if (!options->seed) {
        for (const CampaignEntry& entry : collection.entries())
            out << tableLine(tableRow(entry));
        return status;
    }
    const QList<CampaignEntry> eligible = collection.eligibleEntries();
    const qsizetype winner = drawIndex(*options->seed, eligible.size());
    // -1 here means the eligible list was empty.
    if (winner < 0) {
        err << "tintwork-entries: no eligible entry to draw from.\n";
        return kFailed;
    }
    out << tableLine(tableRow(eligible.at(winner)));
    err << "tintwork-entries: the seed draws entry " << winner + 1 << " of " << eligible.size()
        << " eligible entries, in the order of their installation codes.\n";
    return status;
}

} // namespace tintwork
