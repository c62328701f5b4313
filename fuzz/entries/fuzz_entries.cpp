// An uploaded entry file, as the operator's collector reads it: the input's first
// line is the file's name, the rest its bytes. A record that is split keeps every
// byte of its line; an accepted one has the record's 17 fields and the name its
// installation code gives; and the table's line for any values carries no control
// character to the operator's terminal.

#include "FuzzSupport.h"
#include "campaign/EntryRecord.h"
#include "tools/CampaignEntries.h"

#include <algorithm>

using namespace tintwork;

namespace {

bool holdsControl(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

void checkTable(const QStringList& values) {
    const QString line = tableLine(values);
    fuzz::expect(line.endsWith(QStringLiteral("\r\n")), "a table line ends in CR LF");
    fuzz::expect(!holdsControl(line.chopped(2)), "no control character in a table line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = fuzz::partsOf(fuzz::bytesOf(data, size), '\n', 2);
    if (parts.size() < 2)
        return 0;
    const QString fileName = QString::fromUtf8(parts[0]);
    const QByteArray& bytes = parts[1];

    const SplitRecord split = splitRecord(QString::fromUtf8(bytes));
    if (split.problem.isEmpty()) {
        fuzz::expect(split.fields.join(u',') == QString::fromUtf8(bytes),
                     "the split fields make up the line");
        fuzz::expect(split.values.size() == split.fields.size(), "a value for each field");
        checkTable(split.values);
    }

    const RecordCheck check = checkRecord(fileName, bytes);
    if (check.problem.isEmpty()) {
        fuzz::expect(check.fields.size() == EntryRecord::kFieldCount, "an entry has 17 fields");
        fuzz::expect(remoteRecordName(check.fields.at(1)) == fileName,
                     "an entry's file is named by its installation code");
        fuzz::expect(bytes.endsWith("\r\n"), "an entry ends in CR LF");
        checkTable(check.fields);
    } else {
        fuzz::expect(check.fields.isEmpty(), "a rejected file gives no values");
    }
    return 0;
}
