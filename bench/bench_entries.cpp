// How long the campaign operator's collector takes over a month's uploads: the
// whole run of tintwork-entries (reading, checking, the table) over folders of
// valid records, for 10 000 and 40 000 files, and how the time grows with the
// count (4 times the files should take about 4 times as long).
//
// Usage: bench_entries [FOLDER]   (a temporary folder when omitted)

#include "campaign/EntryRecord.h"
#include "support/EntryInputsFixture.h"
#include "tools/CampaignEntries.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace tintwork;

namespace {

constexpr int kFewer = 10000;
constexpr int kMore = 40000;

// Records of the installations first..last-1 as files in the folder.
bool writeRecords(const QString& folder, int first, int last) {
    if (!QDir().mkpath(folder))
        return false;
    for (int i = first; i < last; ++i) {
        const QString code = QStringLiteral("%1-%2-%3-%4")
                                 .arg(i / 1000000000 % 1000, 3, 10, QLatin1Char('0'))
                                 .arg(i / 1000000 % 1000, 3, 10, QLatin1Char('0'))
                                 .arg(i / 1000 % 1000, 3, 10, QLatin1Char('0'))
                                 .arg(i % 1000, 3, 10, QLatin1Char('0'));
        QFile file(QDir(folder).filePath(remoteRecordName(code)));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(EntryRecord(test::sampleEntry(code)).fileBytes()) < 0)
            return false;
    }
    return true;
}

// Seconds for one run of the tool over the folders; the table's lines in `lines`.
double timeRun(const QStringList& folders, qsizetype& lines) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    QElapsedTimer clock;
    clock.start();
    const int status = runEntriesTool(folders, outStream, errStream);
    outStream.flush();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    lines = status == 0 ? out.count(u'\n') : -1;
    return seconds;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    // The second folder holds the files beyond the first 10 000.
    const QString fewer = QDir(root).filePath(QStringLiteral("entries-a"));
    const QString rest = QDir(root).filePath(QStringLiteral("entries-b"));
    if (!writeRecords(fewer, 0, kFewer) || !writeRecords(rest, kFewer, kMore)) {
        std::fprintf(stderr, "bench_entries: the records could not be written in %s\n",
                     qPrintable(root));
        return 1;
    }
    qsizetype lines = 0;
    timeRun({fewer, rest}, lines); // every file into the system's cache
    const double small = timeRun({fewer}, lines);
    std::printf("tintwork-entries over %d files: %.2f s (%.1f us a file), %lld table lines\n",
                kFewer, small, small * 1e6 / kFewer, qlonglong(lines));
    const double large = timeRun({fewer, rest}, lines);
    std::printf("tintwork-entries over %d files: %.2f s (%.1f us a file), %lld table lines\n",
                kMore, large, large * 1e6 / kMore, qlonglong(lines));
    std::printf("%d times the files took %.1f times as long\n", kMore / kFewer, large / small);
    return 0;
}
