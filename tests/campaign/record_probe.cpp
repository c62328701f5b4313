// Writes an entry record as Submit does, for a test that runs it on a full disk.
//
//   tw_record_probe FOLDER OCCUPATION_BYTES
//
// The occupation is OCCUPATION_BYTES letters long. Prints "written" or the
// problem that the player would be told; the exit status is 0 either way.

#include "campaign/EntryRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace tintwork;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: tw_record_probe FOLDER OCCUPATION_BYTES\n";
        return 2;
    }
    EntryInputs in;
    in.edition = QStringLiteral("Gold");
    in.installationCode = QStringLiteral("042-007-913-500");
    in.fullName = QStringLiteral("Ann Lee");
    in.occupation = QString(args[1].toInt(), u'x');
    const QString problem = EntryRecord(in).write(QDir(args[0]).filePath(kRecordFileName));
    QTextStream(stdout) << (problem.isEmpty() ? QStringLiteral("written") : problem) << '\n';
    return 0;
}
