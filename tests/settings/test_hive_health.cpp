// The hive file in bad weather: damaged, unwritable, shared by two writers, left
// behind by a writer that was killed.

#include "game/Board.h"
#include "game/GameClock.h"
#include "settings/GameState.h"
#include "settings/Startup.h"
#include "support/HiveDump.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace tintwork;

namespace {

QString probe() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tw_store_probe");
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file and folder below dir, with a hash of each file's content.
QStringList snapshot(const QString& dir) {
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray hash =
            QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex();
        entries.append(path + u' ' + (it.fileInfo().isDir() ? QByteArray("dir") : hash));
    }
    entries.sort();
    return entries;
}

// A saved game on disk: the first run, then some moves.
void makeSavedGame(const QString& path, const QString& moves) {
    GameState state;
    state.editionName = QStringLiteral("Demo");
    state.StartTime = QDateTime::currentDateTime();
    QDir().mkpath(QFileInfo(path).absolutePath());
    state.useHive(std::make_unique<Hive>(path));
    InitSettings(state, [] { return 5; });
    state.settings->WriteSetting(QStringLiteral("Moves"), moves);
}

// The game started on a store as the program starts it (each draw of the
// installation code gives 1).
void startOn(GameState& state, std::unique_ptr<Hive> hive) {
    state.useHive(std::move(hive));
    startGame(state, QStringLiteral("Demo"), [] { return 1; });
}

// A SQLite file of another program, with a journal beside it.
void makeForeignFile(const QString& path, const char* schema) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A trigger on the store's own table that never ends: every write of a value, and
// the health check's write, would run it.
constexpr const char* kEndlessTrigger =
    "CREATE TRIGGER endless AFTER INSERT ON hive_meta BEGIN"
    " SELECT count(*) FROM (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n)"
    " SELECT x FROM n); END;"
    "CREATE TRIGGER endless_values AFTER UPDATE ON hive_values BEGIN"
    " INSERT INTO hive_meta VALUES('loop', 1); END;";

void storeValue(const QString& path, const QString& name, const RegValue& value) {
    const Hive hive(path);
    HiveSession session(hive, HiveSession::Write);
    session.setValue(QStringLiteral("SOFTWARE\\Tintwork\\Demo"), name, value);
    session.commit();
}

RegValue text(const QString& text) {
    return {REG_SZ, slotBytes(text, kSlotSize)};
}

// Prepares the store file of one row of the odd stores.
void makeOddStore(const QString& kind, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == u"foreign") {
        makeForeignFile(path, "CREATE TABLE players(name TEXT, score INTEGER);"
                              "INSERT INTO players VALUES('ann', 12);");
    } else if (kind == u"foreign columns") {
        makeForeignFile(path, "CREATE TABLE hive_values(key TEXT, value TEXT);");
    } else if (kind == u"beside another table") {
        makeSavedGame(path, QStringLiteral("7"));
        makeForeignFile(path, "CREATE TABLE notes(text TEXT);");
    } else if (kind == u"trigger") {
        makeSavedGame(path, QStringLiteral("7"));
        makeForeignFile(path, kEndlessTrigger);
    } else if (kind == u"view") {
        makeForeignFile(path, "CREATE TABLE hive_keys(path TEXT PRIMARY KEY) WITHOUT ROWID;"
                              "CREATE VIEW hive_values(id, key, name, type, data)"
                              " AS SELECT 1, 'SOFTWARE', 'Moves', 1, '7';");
    } else if (kind == u"zero length") {
        QVERIFY(writeBytes(path, QByteArray()));
    } else if (kind == u"a folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        makeSavedGame(path, QStringLiteral("7"));
        if (kind == u"non-text") {
            storeValue(path, QStringLiteral("Moves"), {REG_DWORD, QByteArray("\x0c\0\0\0", 4)});
            storeValue(path, QStringLiteral("Duration"), {REG_BINARY, QByteArray("34")});
            storeValue(path, QStringLiteral("Puzzle1"), {REG_EXPAND_SZ, QByteArray("1\0", 2)});
        } else if (kind == u"limit") {
            storeValue(path, QStringLiteral("Moves"), text(QStringLiteral("2147483647")));
            storeValue(path, QStringLiteral("Duration"), text(QStringLiteral("2147483647")));
        } else if (kind == u"spaces") {
            storeValue(path, QStringLiteral("Moves"), text(QStringLiteral(" 12")));
            storeValue(path, QStringLiteral("Duration"), text(QStringLiteral("34 ")));
            storeValue(path, QStringLiteral("Puzzle2"), text(QStringLiteral(" 2 ")));
        } else if (kind == u"repeated") {
            // Tile 1 on tile 2's cell, tile 3 nowhere.
            storeValue(path, QStringLiteral("Puzzle1"), text(QStringLiteral("2")));
            storeValue(path, QStringLiteral("Puzzle3"), text(QStringLiteral("x")));
        }
    }
}

QString savedText(const Hive& hive, const QString& name) {
    HiveSession session(hive, HiveSession::Read);
    const auto value = session.value(QStringLiteral("SOFTWARE\\Tintwork\\Demo"), name);
    if (!value)
        return QStringLiteral("(none)");
    return regTypeName(value->type) + u' ' + QString::number(value->data.size()) + u' ' +
           textBeforeNul(value->data);
}

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run runProcess(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// How the probe runs as a process that permissions truly bind. Root ignores a
// folder's missing write bit, so as root it runs either without any capability
// (setpriv empties the bounding and inheritable sets, which leaves an exec'd root
// process none; the files stay reachable with the same user id) or, where
// capabilities cannot be dropped, as the unprivileged user "nobody", which then
// owns the test's files.
enum class Unprivileged { NotRoot, NoCapabilities, OtherUser, Impossible };

constexpr uid_t kNobody = 65534;
const QStringList kDropCapabilities{"--bounding-set=-all", "--inh-caps=-all"};
const QStringList kBecomeNobody{"--reuid=65534", "--regid=65534", "--clear-groups"};

Unprivileged unprivilegedWay() {
    if (geteuid() != 0)
        return Unprivileged::NotRoot;
    if (runProcess(QStringLiteral("setpriv"), kDropCapabilities + QStringList{"true"}).status == 0)
        return Unprivileged::NoCapabilities;
    if (runProcess(QStringLiteral("setpriv"), kBecomeNobody + QStringList{"true"}).status == 0)
        return Unprivileged::OtherUser;
    return Unprivileged::Impossible;
}

// Hands a folder and everything in it to "nobody" (kept as they are otherwise).
bool giveToNobody(const QString& dir) {
    bool ok = ::chown(QFile::encodeName(dir).constData(), kNobody, kNobody) == 0;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody) == 0 && ok;
    return ok;
}

Run runProbeUnprivileged(Unprivileged way, const QString& dir, const QStringList& args) {
    switch (way) {
    case Unprivileged::NotRoot:
    case Unprivileged::Impossible:
        break;
    case Unprivileged::NoCapabilities:
        return runProcess(QStringLiteral("setpriv"),
                          kDropCapabilities + QStringList{probe()} + args);
    case Unprivileged::OtherUser:
        if (!giveToNobody(dir))
            return {-1, QString(), QStringLiteral("the test's files could not be given to nobody")};
        return runProcess(QStringLiteral("setpriv"), kBecomeNobody + QStringList{probe()} + args);
    }
    return runProcess(probe(), args);
}

} // namespace

class TestHiveHealth : public QObject {
    Q_OBJECT
private slots:
    void corruptFileIsMovedAside_data();
    void corruptFileIsMovedAside();
    void unwritableHivePlaysInMemory_data();
    void unwritableHivePlaysInMemory();
    void unreadableHiveIsLeftAndTold();
    void twoWritersLoseNothing();
    void killedWriterIsRolledBack();
    void oddStores_data();
    void oddStores();
    void endlessWorkIsGivenUp();
    void failedSaveKeepsTheLastGoodStore();
    void failedFlagWriteIsKeptForTheClose();
    void storeLockedByAnotherProgram_data();
    void storeLockedByAnotherProgram();
    void storeLostWhilePlayingIsMadeWholeByTheClose_data();
    void storeLostWhilePlayingIsMadeWholeByTheClose();
};

void TestHiveHealth::corruptFileIsMovedAside_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("random bytes") << "random";
    QTest::newRow("a short text") << "text";
    QTest::newRow("a hive cut short") << "truncated";
}

void TestHiveHealth::corruptFileIsMovedAside() {
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tintwork/hive.sqlite3"));
    QByteArray bad;
    if (damage == u"random") {
        QRandomGenerator random(42);
        for (int i = 0; i < 4096; ++i)
            bad.append(char(random.bounded(256)));
    } else if (damage == u"text") {
        bad = "this is not a saved game\n";
    } else {
        makeSavedGame(path, QStringLiteral("7"));
        bad = fileBytes(path).left(4096);
        QVERIFY(bad.size() == 4096 && fileBytes(path).size() > 4096);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(writeBytes(path, bad));

    HiveOpening opening = openHive(path);

    QVERIFY(opening.hive && !opening.hive->isInMemory());
    QCOMPARE(opening.hive->location(), path);
    const QStringList aside =
        QDir(QFileInfo(path).absolutePath()).entryList({"hive.sqlite3.corrupt-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    const QString asidePath = QFileInfo(path).absolutePath() + u'/' + aside[0];
    QCOMPARE(fileBytes(asidePath), bad);
    QVERIFY2(opening.notice.contains(path) && opening.notice.contains(asidePath),
             qPrintable(opening.notice));

    // The new file is a sound hive that a first run fills.
    QCOMPARE(Hive(path).check(), Hive::Health::Ok);
    GameState state;
    startOn(state, std::move(opening.hive));
    QCOMPARE(state.settings->ReadInstallationCode(), QStringLiteral("001-001-001-001"));
    QCOMPARE(state.settings->ReadSetting(QStringLiteral("Moves")), QStringLiteral("0"));
}

void TestHiveHealth::unwritableHivePlaysInMemory_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("startMoves");
    // A folder that can never be made: its parent is a file.
    QTest::newRow("folder under a file") << "blocker/tintwork/hive.sqlite3"
                                         << "0";
    // A saved game in a folder and file without write permission: played from a copy.
    QTest::newRow("read-only folder") << "ro/hive.sqlite3"
                                      << "7";
}

void TestHiveHealth::unwritableHivePlaysInMemory() {
    QFETCH(QString, where);
    QFETCH(QString, startMoves);
    const Unprivileged way = unprivilegedWay();
    // A permission check that cannot run must fail the run, not pass unseen.
    QVERIFY2(way != Unprivileged::Impossible,
             "running as root, and setpriv can neither drop capabilities nor change the user");
    QTemporaryDir dir;
    const QString path = dir.filePath(where);
    const QString folder = QFileInfo(path).absolutePath();
    if (where.startsWith(u"blocker")) {
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("blocker")), "a file, not a folder\n"));
    } else {
        makeSavedGame(path, startMoves);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    // The probe must reach the files through the temporary folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList before = snapshot(dir.path());

    const Run run = runProbeUnprivileged(way, dir.path(), {"open", path});

    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(run.status, 0);
    const QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("memory"));
    QCOMPARE(lines.value(1), QStringLiteral("Moves at start=") + startMoves);
    QCOMPARE(lines.value(2), QStringLiteral("Moves=99")); // the game plays on in memory
    QVERIFY2(lines.value(3).contains(path) && lines.value(3).contains(u"cannot be written"),
             qPrintable(run.out + run.err));
    QCOMPARE(snapshot(dir.path()), before);
}

void TestHiveHealth::unreadableHiveIsLeftAndTold() {
    const Unprivileged way = unprivilegedWay();
    QVERIFY2(way != Unprivileged::Impossible,
             "running as root, and setpriv can neither drop capabilities nor change the user");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hive.sqlite3"));
    makeSavedGame(path, QStringLiteral("7"));
    QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    const QStringList before = snapshot(dir.path());

    const Run run = runProbeUnprivileged(way, dir.path(), {"open", path});

    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(run.status, 0);
    const QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("memory"));
    QCOMPARE(lines.value(1), QStringLiteral("Moves at start=0"));
    QVERIFY2(lines.value(3).contains(path) && lines.value(3).contains(u"cannot be read") &&
                 run.out.contains(u"give your user account the right to read and write"),
             qPrintable(run.out + run.err));
    QCOMPARE(snapshot(dir.path()), before);
}

void TestHiveHealth::twoWritersLoseNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tintwork/hive.sqlite3"));
    const int count = 300;
    // Both start on a hive that does not exist yet, and race to make it too.
    QProcess a;
    QProcess b;
    a.start(probe(), {"add-loop", path, "A", QString::number(count)});
    b.start(probe(), {"add-loop", path, "B", QString::number(count)});
    QVERIFY(a.waitForFinished(240000));
    QVERIFY(b.waitForFinished(240000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    // Two writers that never pause can keep the lock from each other past the
    // wait's limit on a loaded machine: such an add is refused, and says so.
    // Nothing is lost: every add that succeeded is there, whole, and no other.
    QSet<QString> refused;
    for (QProcess* writer : {&a, &b}) {
        for (const QByteArray& line : writer->readAllStandardOutput().split('\n'))
            if (line.startsWith("refused "))
                refused.insert(QString::fromUtf8(line.mid(8)));
        for (const QByteArray& line : writer->readAllStandardError().split('\n'))
            QVERIFY2(line.isEmpty() || line.endsWith("database is locked"), line.constData());
    }
    if (!refused.isEmpty())
        qInfo("%lld adds refused on a busy lock", qint64(refused.size()));
    QVERIFY2(refused.size() < count, "most adds get the lock");

    const Hive hive(path);
    HiveSession session(hive, HiveSession::Read);
    const QList<NamedValue> values = session.values(QStringLiteral("SOFTWARE\\Tintwork\\Race"));
    QSet<QString> stored;
    for (const NamedValue& v : values) {
        QCOMPARE(textBeforeNul(v.value.data), v.name);
        QVERIFY2(!refused.contains(v.name), qPrintable(v.name));
        stored.insert(v.name);
    }
    QCOMPARE(stored.size() + refused.size(), 2 * count);
}

void TestHiveHealth::killedWriterIsRolledBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hive.sqlite3"));
    makeSavedGame(path, QStringLiteral("7"));
    const QByteArray saved = fileBytes(path);

    QCOMPARE(runProcess(probe(), {"die-mid-write", path}).status, 0);
    // The writer got as far as changing the file itself; only its journal can undo it.
    QVERIFY(QFileInfo::exists(path + QStringLiteral("-journal")));
    QVERIFY(fileBytes(path) != saved);

    GameState state;
    state.editionName = QStringLiteral("Demo");
    state.useHive(std::make_unique<Hive>(path));
    QCOMPARE(state.settings->ReadSetting(QStringLiteral("Moves")), QStringLiteral("7"));
    QCOMPARE(state.settings->ReadSetting(QStringLiteral("Puzzle25")), QStringLiteral("25"));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    QCOMPARE(Hive(path).check(), Hive::Health::Ok);
}

void TestHiveHealth::oddStores_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("notice");    // a part of the start-up notice; empty: none
    QTest::addColumn<bool>("movedAside");   // the file kept beside the new one
    QTest::addColumn<bool>("repaired");     // the board tells of a repaired arrangement
    QTest::addColumn<QString>("shown");     // the status texts at start
    QTest::addColumn<QStringList>("saved"); // Moves, Duration, Puzzle1, Puzzle2 after a
                                            // move, a tick and the board's save

    const QStringList firstGameSaved{"REG_SZ 50 1", "REG_SZ 50 1", "REG_SZ 50 2", "REG_SZ 50 1"};
    QTest::newRow("another program's SQLite file")
        << "foreign"
        << "is not a saved game of Tintwork" << true << false << "0 min|0 times|1/25"
        << firstGameSaved;
    QTest::newRow("our table names with other columns")
        << "foreign columns"
        << "is not a saved game of Tintwork" << true << false << "0 min|0 times|1/25"
        << firstGameSaved;
    // Someone else's SQL that would run inside the store's own statements.
    QTest::newRow("a trigger on the store's own table")
        << "trigger"
        << "is not a saved game of Tintwork" << true << false << "0 min|0 times|1/25"
        << firstGameSaved;
    QTest::newRow("a view in place of the store's table")
        << "view"
        << "is not a saved game of Tintwork" << true << false << "0 min|0 times|1/25"
        << firstGameSaved;
    // A table of some other tool beside the store's own does not make the file foreign.
    QTest::newRow("a saved game beside another tool's table")
        << "beside another table"
        << "" << false << false << "0 min|7 times|1/25"
        << QStringList{"REG_SZ 50 8", "REG_SZ 50 1", "REG_SZ 50 2", "REG_SZ 50 1"};
    QTest::newRow("zero length: a new store")
        << "zero length"
        << "" << false << false << "0 min|0 times|1/25" << firstGameSaved;
    QTest::newRow("a folder where the file should be: cannot be read")
        << "a folder"
        << "cannot be read" << false << false << "0 min|0 times|1/25" << QStringList();
    // Read as their bytes before the first NUL; written back as text.
    QTest::newRow("game values of other types are written back as text")
        << "non-text"
        << "" << false << false << "0 min|0 times|1/25"
        << QStringList{"REG_SZ 50 1", "REG_SZ 50 35", "REG_SZ 50 2", "REG_SZ 50 1"};
    QTest::newRow("counters at the limit stay there")
        << "limit"
        << "" << false << false << "35791394 min|2147483647 times|1/25"
        << QStringList{"REG_SZ 50 2147483647", "REG_SZ 50 2147483647", "REG_SZ 50 2",
                       "REG_SZ 50 1"};
    QTest::newRow("spaces around numbers")
        << "spaces"
        << "" << false << false << "0 min|12 times|1/25"
        << QStringList{"REG_SZ 50 13", "REG_SZ 50 35", "REG_SZ 50 2", "REG_SZ 50 1"};
    QTest::newRow("a repeated and a missing cell: repaired and told")
        << "repeated"
        << "" << false << true << "0 min|7 times|1/25"
        << QStringList{"REG_SZ 50 8", "REG_SZ 50 1", "REG_SZ 50 1", "REG_SZ 50 2"};
}

void TestHiveHealth::oddStores() {
    QFETCH(QString, store);
    QFETCH(QString, notice);
    QFETCH(bool, movedAside);
    QFETCH(bool, repaired);
    QFETCH(QString, shown);
    QFETCH(QStringList, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tintwork/hive.sqlite3"));
    makeOddStore(store, path);
    const QByteArray before = fileBytes(path);

    HiveOpening opening = openHive(path);

    if (notice.isEmpty())
        QCOMPARE(opening.notice, QString());
    else
        QVERIFY2(opening.notice.contains(notice) && opening.notice.contains(path),
                 qPrintable(opening.notice));
    const QDir folder(QFileInfo(path).absolutePath());
    const QStringList aside = folder.entryList({"hive.sqlite3.corrupt-*"}, QDir::Files);
    if (movedAside) {
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(folder.filePath(aside[0])), before);
        QVERIFY(opening.notice.contains(folder.filePath(aside[0])));
    } else {
        QCOMPARE(aside, QStringList());
    }

    GameState state;
    startOn(state, std::move(opening.hive));
    Board board(state);
    QCOMPARE(board.load(*state.settings), repaired);
    board.recountCorrect();
    const auto texts = statusTexts(state);
    QCOMPARE(QStringList(texts.begin(), texts.end()).join(u'|'), shown);
    board.exchange(1, 2);
    GameClock(state).tick();
    QCOMPARE(board.save(*state.settings), QString());
    if (saved.isEmpty()) { // played in memory: the file is left as it was
        QVERIFY(state.hive->isInMemory());
        QVERIFY(QFileInfo(path).isDir());
        return;
    }
    const Hive file(path);
    QStringList found;
    for (const char* name : {"Moves", "Duration", "Puzzle1", "Puzzle2"})
        found.append(savedText(file, QString::fromLatin1(name)));
    QCOMPARE(found, saved);
}

// Whatever a file holds, an operation on it ends by the work limit: here a trigger
// that never ends, met by a session that skips the health check (as the store tool
// does). The write fails as a whole and the file keeps the game.
void TestHiveHealth::endlessWorkIsGivenUp() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hive.sqlite3"));
    makeSavedGame(path, QStringLiteral("7"));
    makeForeignFile(path, kEndlessTrigger);
    Hive hive(path);
    hive.setWorkLimit(std::chrono::milliseconds(200));

    {
        HiveSession session(hive, HiveSession::Write);
        QVERIFY_THROWS_EXCEPTION(
            HiveError, session.setValue(QStringLiteral("SOFTWARE\\Tintwork\\Demo"),
                                        QStringLiteral("Moves"), text(QStringLiteral("8"))));
    }

    QCOMPARE(savedText(hive, QStringLiteral("Moves")), QStringLiteral("REG_SZ 50 7"));
}

// A file system that refuses to let any file grow, as a full one does: the save
// fails as a whole, says why, and leaves the store as it was.
void TestHiveHealth::failedSaveKeepsTheLastGoodStore() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hive.sqlite3"));
    makeSavedGame(path, QStringLiteral("7"));
    GameState state;
    startOn(state, openHive(path).hive);
    Board board(state);
    board.load(*state.settings);
    board.exchange(1, 25);
    const QString lastGood = test::dump(*state.hive);

    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlim_t soft = limit.rlim_cur;
    limit.rlim_cur = 0;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const QString failure = board.save(*state.settings);
    limit.rlim_cur = soft;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!failure.isEmpty());
    QCOMPARE(test::dump(*state.hive), lastGood);
    const QString told = saveFailedNotice(path, failure);
    QVERIFY2(told.contains(path) && told.contains(failure), qPrintable(told));
    // Space again: the same save goes through whole.
    QCOMPARE(board.save(*state.settings), QString());
    QCOMPARE(state.settings->ReadSetting(QStringLiteral("Puzzle1")), QStringLiteral("25"));
    QCOMPARE(state.settings->ReadSetting(QStringLiteral("Moves")), QStringLiteral("8"));
}

namespace {

// Runs `work` while no file of this process may grow, as on a full disk.
template <class Work> void withFullDisk(Work work) {
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlim_t soft = limit.rlim_cur;
    limit.rlim_cur = 0;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    work();
    limit.rlim_cur = soft;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace

// "CompleteHelp" cannot be written when the complete command runs: the session
// still knows, brings no congratulation, and the close stores the flag.
void TestHiveHealth::failedFlagWriteIsKeptForTheClose() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hive.sqlite3"));
    makeSavedGame(path, QStringLiteral("7"));
    GameState state;
    startOn(state, openHive(path).hive);
    Board board(state);
    board.load(*state.settings);
    BoardPlay play(board, *state.settings);
    QVERIFY(!play.completeHelpUsed());

    BoardPlay::HelpUse use;
    withFullDisk([&] { use = play.useCompleteHelp([] { return true; }); });
    QVERIFY(use.go);
    QVERIFY2(!use.writeFailure.isEmpty(), "the failed write was not reported");
    QVERIFY(play.completeHelpUsed());
    QCOMPARE(state.settings->ReadSetting(QStringLiteral("CompleteHelp")), QStringLiteral("FALSE"));
    // The completed picture brings no congratulation although the store says FALSE.
    bool congratulated = false;
    play.completeByClicks([&](int tile) { congratulated |= play.click(tile).congratulate; });
    QVERIFY(board.isComplete());
    QVERIFY(!congratulated);

    QCOMPARE(board.save(*state.settings, {false, play.completeHelpUsed()}), QString());
    QCOMPARE(savedText(Hive(path), QStringLiteral("CompleteHelp")),
             QStringLiteral("REG_SZ 50 TRUE"));
    QCOMPARE(savedText(Hive(path), QStringLiteral("SoundEffect")),
             QStringLiteral("REG_SZ 50 FALSE"));
    QCOMPARE(savedText(Hive(path), QStringLiteral("Puzzle1")), QStringLiteral("REG_SZ 50 5"));
}

// Another program holds the store's lock past the busy timeout: the saved game is
// shown from the file, the player is told that the session is not kept, and the
// file is left exactly as it was.
void TestHiveHealth::storeLockedByAnotherProgram_data() {
    QTest::addColumn<QString>("lock");
    QTest::newRow("exclusive lock") << "exclusive";
    QTest::newRow("a long import's write lock") << "write";
}

void TestHiveHealth::storeLockedByAnotherProgram() {
    QFETCH(QString, lock);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hive.sqlite3"));
    makeSavedGame(path, QStringLiteral("7"));
    QProcess holder;
    holder.start(probe(), {"hold-lock", path, lock});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    const QStringList before = snapshot(dir.path());

    HiveOpening opening = openHive(path);

    QVERIFY(opening.hive && opening.hive->isInMemory());
    QVERIFY2(opening.notice.contains(u"Another program holds") && opening.notice.contains(path) &&
                 opening.notice.contains(u"will not be kept"),
             qPrintable(opening.notice));
    GameState state;
    startOn(state, std::move(opening.hive));
    QCOMPARE(state.Moves, 7); // the saved game, not a new one
    QCOMPARE(state.settings->ReadInstallationCode(), QStringLiteral("005-005-005-005"));
    QCOMPARE(snapshot(dir.path()), before);
    holder.kill();
    holder.waitForFinished();
}

// The store file deleted, or replaced by an empty file, while the game runs: the
// close makes it whole again as a first start would (a new installation code
// included) and saves the game into it.
void TestHiveHealth::storeLostWhilePlayingIsMadeWholeByTheClose_data() {
    QTest::addColumn<QString>("loss");
    QTest::newRow("deleted") << "deleted";
    QTest::newRow("replaced by an empty file") << "emptied";
}

void TestHiveHealth::storeLostWhilePlayingIsMadeWholeByTheClose() {
    QFETCH(QString, loss);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tintwork/hive.sqlite3"));
    makeSavedGame(path, QStringLiteral("7"));
    GameState state;
    startOn(state, openHive(path).hive);
    Board board(state);
    board.load(*state.settings);
    board.exchange(1, 2);

    QVERIFY(QFile::remove(path));
    if (loss == u"emptied")
        QVERIFY(writeBytes(path, QByteArray()));
    QCOMPARE(board.save(*state.settings, {false, true}), QString());

    const Hive file(path);
    QCOMPARE(savedText(file, QStringLiteral("Moves")), QStringLiteral("REG_SZ 50 8"));
    QCOMPARE(savedText(file, QStringLiteral("Puzzle1")), QStringLiteral("REG_SZ 50 2"));
    QCOMPARE(savedText(file, QStringLiteral("Puzzle2")), QStringLiteral("REG_SZ 50 1"));
    QCOMPARE(savedText(file, QStringLiteral("Puzzle25")), QStringLiteral("REG_SZ 50 25"));
    QCOMPARE(savedText(file, QStringLiteral("CompleteHelp")), QStringLiteral("REG_SZ 50 TRUE"));
    QCOMPARE(savedText(file, QStringLiteral("SoundEffect")), QStringLiteral("REG_SZ 50 FALSE"));
    QCOMPARE(savedText(file, QStringLiteral("Correct")), QStringLiteral("REG_SZ 50 0"));
    QVERIFY(savedText(file, QStringLiteral("StartingDate")).startsWith(u"REG_SZ 50 "));
    const QString code = Settings(file, state.editionName).ReadInstallationCode();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{3}(-[0-9]{3}){3}$")).match(code).hasMatch(),
             qPrintable(code));
    QCOMPARE(Hive(path).check(), Hive::Health::Ok);
}

QTEST_GUILESS_MAIN(TestHiveHealth)
#include "test_hive_health.moc"
