// A second process on a hive, for the store's health tests.
//
//   tw_store_probe open HIVE             start-up on HIVE as the game does it; prints
//                                        "file" or "memory", the moves it
//                                        restored, the moves after a write, the notice
//   tw_store_probe add-loop HIVE PREFIX COUNT
//                                        COUNT adds of distinct values, one session each;
//                                        prints "refused NAME" for each add that failed
//   tw_store_probe die-mid-write HIVE    rewrites every value in one transaction and
//                                        ends the process before it commits
//   tw_store_probe hold-lock HIVE exclusive|write
//                                        takes the file's exclusive lock, or the write
//                                        lock of a long import (a transaction that has
//                                        written), prints "locked" and holds the lock
//                                        until it is killed

#include "settings/GameState.h"
#include "settings/Startup.h"
#include "tools/RegTool.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace tintwork;

namespace {

int open(const QString& path, QTextStream& out) {
    GameState state;
    const GroupDraw draw = systemDraw();
    const QString notice = openGame(state, path, QStringLiteral("Demo"), draw);
    loadGame(state, draw);
    const qint32 startMoves = state.Moves;
    state.settings->WriteSetting(QStringLiteral("Moves"), QStringLiteral("99"));
    out << (state.hive->isInMemory() ? "memory" : "file") << '\n'
        << "Moves at start=" << startMoves << '\n'
        << "Moves=" << state.settings->ReadSetting(QStringLiteral("Moves")) << '\n'
        << notice << '\n';
    return 0;
}

int addLoop(const QString& path, const QString& prefix, int count, QTextStream& out) {
    const Hive hive(path);
    const RegTool tool(hive);
    QTextStream err(stderr);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1%2").arg(prefix).arg(i);
        const int status =
            tool.run({QStringLiteral("add"), QStringLiteral("HKLM\\SOFTWARE\\Tintwork\\Race"), name,
                      QStringLiteral("--data"), name},
                     out, err);
        if (status != 0)
            out << "refused " << name << '\n';
    }
    return 0;
}

// Small page cache, big values: the transaction spills into the file before its
// end, so a journal is all that can restore the file.
int dieMidWrite(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return 3;
    sqlite3_exec(db,
                 "PRAGMA cache_size=2; BEGIN IMMEDIATE;"
                 "UPDATE hive_values SET data = zeroblob(8000);",
                 nullptr, nullptr, nullptr);
    std::fflush(nullptr);
    std::_Exit(0);
}

int holdLock(const QString& path, const QString& kind) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return 3;
    const char* sql = kind == u"exclusive"
                          ? "BEGIN EXCLUSIVE;"
                          : "BEGIN IMMEDIATE;"
                            "INSERT INTO hive_keys(path) VALUES('SOFTWARE\\Imported');";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return 4;
    std::puts("locked");
    std::fflush(stdout);
    for (;;)
        pause();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    const QString mode = args.value(0);
    if (mode == u"open" && args.size() == 2)
        return open(args[1], out);
    if (mode == u"add-loop" && args.size() == 4)
        return addLoop(args[1], args[2], args[3].toInt(), out);
    if (mode == u"die-mid-write" && args.size() == 2)
        return dieMidWrite(args[1]);
    if (mode == u"hold-lock" && args.size() == 3)
        return holdLock(args[1], args[2]);
    QTextStream(stderr) << "usage: tw_store_probe open|add-loop|die-mid-write|hold-lock HIVE ...\n";
    return 2;
}
