// The command lines of the game and of the store tool (arguments end at a NUL; the
// first byte picks the program). The game's line gives a reply or an error at
// most; the tool runs on a store in memory and answers with one of its statuses.

#include "FuzzSupport.h"
#include "shell/CommandLine.h"
#include "tools/RegTool.h"

#include <QTextStream>

using namespace tintwork;

namespace {

void gameLine(const QStringList& arguments) {
    const CommandLine line = parseCommandLine(arguments, QStringLiteral("Demo"),
                                              QStringLiteral("/home/player/hive.sqlite3"));
    fuzz::expect(!(line.reply && !line.error.isEmpty()), "a reply or an error, not both");
    fuzz::expect(line.error.isEmpty() || line.error.startsWith(u"tintwork: "),
                 "an error names the program");
}

void toolLine(const QStringList& arguments) {
    // An import reads a file (and "-" waits on standard input): its text has a
    // target of its own.
    if (arguments.value(0) == u"import")
        return;
    const auto hive = Hive::inMemory();
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = RegTool(*hive).run(arguments, outStream, errStream);
    fuzz::expect(status >= 0 && status <= 2, "an exit status the usage names");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    QStringList arguments{QStringLiteral("program")};
    for (const QByteArray& part : fuzz::partsOf(fuzz::bytesOf(data + 1, size - 1), '\0', 64))
        arguments.append(QString::fromLocal8Bit(part));
    if (data[0] % 2 == 0)
        gameLine(arguments);
    else
        toolLine(arguments.mid(1));
    return 0;
}
