#pragma once

#include "campaign/EntryRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

class QTextStream;

namespace tintwork {

// The campaign operator's side of the entry records: every uploaded file is
// checked against the record as the entry form writes it (EntryRecord), the
// valid ones become one CSV table, and a draw picks a winner from a seed.

// An uploaded record that passed every check.
struct CampaignEntry {
    QString source;     // the file it came from, as named to the operator
    QStringList fields; // the 17 values, quotes taken off
    QDateTime uploaded; // the file's modification time: the later upload wins
    // Not eligible: the "Complete the game" command was used, or the picture is
    // not complete.
    bool eligible = false;

    QString installationCode() const { return fields.value(1); }
};

// The values of one record line, split as the form quotes them: a field in double
// quotes with its quotes doubled, or a field with no quote, comma or line break.
// Why the line cannot be split so, empty when it can.
struct SplitRecord {
    QStringList values;
    QStringList fields; // as they stand in the line, quotes included
    QString problem;
};
SplitRecord splitRecord(const QString& line);

// Checks one uploaded file, named `fileName` (without a folder), against the entry
// record: UTF-8, one record ending in CR LF, 17 fields written as the form writes
// them, an edition that offers the campaign, the installation code's shape and the
// file's name agreeing, the counters, the correct-tile text, the flag, the sex and
// the age and income among the form's entries. Gives the entry's values, or the
// reason for its rejection.
struct RecordCheck {
    QStringList fields;
    bool eligible = false;
    QString problem; // empty when the record is good
};
RecordCheck checkRecord(const QString& fileName, const QByteArray& bytes);

// The column names of the table, the record's 17 fields and "Eligible".
QStringList entryColumns();
// Whether a spreadsheet would take the text for a formula: its first character
// after any blanks is = + - @ or one of their full-width forms (U+FF1D, U+FF0B,
// U+FF0D, U+FF20), or it starts with a tab or a line break.
bool looksLikeFormula(const QString& text);
// A text from outside, safe to print on a terminal: every control character
// (below 32, 127, and U+0080 to U+009F) written as \xNN, two lower-case hex digits.
QString printable(const QString& text);
// One line of the table, CR LF at its end: each value printable, with a leading
// apostrophe when it looks like a formula, and quoted when it holds a comma or a
// quote.
QString tableLine(const QStringList& values);

// The entries kept from many files: one per installation, the latest upload.
class EntryCollection {
public:
    // Adds a checked entry; an entry it replaces, or one that is older than the
    // one kept, is given back so that the operator can be told.
    std::optional<CampaignEntry> add(CampaignEntry entry);
    // By installation code.
    QList<CampaignEntry> entries() const;
    QList<CampaignEntry> eligibleEntries() const;

private:
    std::map<QString, CampaignEntry> entries_; // by installation code
};

// The winner's place among `count` eligible entries (sorted by installation code):
// the first 8 bytes of SHA-256 of the seed's UTF-8 text, as a big-endian number,
// modulo the count. Anyone can repeat it from the published seed.
qsizetype drawIndex(const QString& seed, qsizetype count);

// The command line of tintwork-entries (without the program name):
//   tintwork-entries [--draw SEED] DIR...
// Writes the table of the valid entries (with --draw: the winner's line) to `out`,
// each rejected file with its reason to `err`. Returns 0 done, 1 a folder that
// cannot be read or no eligible entry to draw from, 2 bad usage.
int runEntriesTool(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace tintwork
