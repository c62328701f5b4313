// tintwork-reg: its commands run in-process on a hive file, and the real program
// once, to see that it finds the game's hive through XDG_DATA_HOME.

#include "settings/GameState.h"
#include "settings/Startup.h"
#include "support/HiveDump.h"
#include "tools/RegTool.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace tintwork;

namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

class ToolWorld {
public:
    QTemporaryDir dir;
    Hive hive{dir.filePath(QStringLiteral("hive.sqlite3"))};

    Result run(const QStringList& args) const {
        Result r;
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        r.status = RegTool(hive).run(args, out, err);
        return r;
    }

    // The game's first run, with the code 007-042-000-999.
    void firstRun() {
        GameState state;
        state.editionName = QStringLiteral("Demo");
        state.StartTime = QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30));
        state.useHive(std::make_unique<Hive>(hive.location()));
        const QList<int> draws{7, 42, 0, 999};
        int drawn = 0;
        InitSettings(state, [&] { return draws[drawn++ % 4]; });
    }

    QString dump() const { return test::dump(hive); }

    QString writeFile(const QString& name, const QByteArray& content) const {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        return path;
    }
};

const QString kDemo = QStringLiteral("HKLM\\SOFTWARE\\Tintwork\\Demo");

} // namespace

class TestRegTool : public QObject {
    Q_OBJECT
private slots:
    void queryListsValuesInStoredOrder();
    void addSetsTheSlot_data();
    void addSetsTheSlot();
    void exportDeleteImportGivesTheSameHive();
    void failures_data();
    void failures();
    void keyPathsUpToTheBounds();
    void zeroLengthStoreIsANewStore();
#ifndef Q_OS_WIN // there the tool works on the registry, as wine_e2e.py shows
    void programUsesTheGamesHive();
#endif
};

void TestRegTool::queryListsValuesInStoredOrder() {
    ToolWorld w;
    w.firstRun();
    const Result demo = w.run({"query", kDemo});
    QCOMPARE(demo.status, 0);
    const QStringList lines = demo.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines[0], QStringLiteral("CompleteHelp\tREG_SZ\t50\tFALSE"));
    QCOMPARE(lines[3], QStringLiteral("Moves\tREG_SZ\t50\t0"));
    QCOMPARE(lines[30], QStringLiteral("Puzzle25\tREG_SZ\t50\t25"));

    // Either spelling of the root, any case.
    const Result code = w.run({"query", "hkey_local_machine\\software\\TINTWORK", "(Default)"});
    QCOMPARE(code.status, 0);
    QCOMPARE(code.out, QStringLiteral("(Default)\tREG_SZ\t16\t007-042-000-999\n"));
}

void TestRegTool::addSetsTheSlot_data() {
    QTest::addColumn<QStringList>("add");
    QTest::addColumn<QString>("line");
    QTest::newRow("new value: text and NUL")
        << QStringList{"Fresh", "--data", "abc"} << "Fresh\tREG_SZ\t4\tabc";
    QTest::newRow("--size pads with fill")
        << QStringList{"Fresh", "--data", "abc", "--size", "50"} << "Fresh\tREG_SZ\t50\tabc";
    QTest::newRow("--size never cuts the text")
        << QStringList{"Fresh", "--data", "abcdef", "--size", "3"} << "Fresh\tREG_SZ\t7\tabcdef";
    QTest::newRow("a replaced text keeps its slot")
        << QStringList{"Moves", "--data", "12"} << "Moves\tREG_SZ\t50\t12";
    QTest::newRow("default value") << QStringList{"--data", "x"} << "(Default)\tREG_SZ\t2\tx";
}

void TestRegTool::addSetsTheSlot() {
    QFETCH(QStringList, add);
    QFETCH(QString, line);
    ToolWorld w;
    w.firstRun();
    QCOMPARE(w.run(QStringList{"add", kDemo} + add).status, 0);
    const Result r = w.run({"query", kDemo, line.section(u'\t', 0, 0)});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, line + u'\n');
}

void TestRegTool::exportDeleteImportGivesTheSameHive() {
    ToolWorld w;
    w.firstRun();
    {
        // Beyond the game's own values: other types, odd bytes and names, fill that
        // is not zero, an empty key and an empty value.
        HiveSession s(w.hive, HiveSession::Write);
        s.createKey(QStringLiteral("SOFTWARE\\Tintwork\\Demo\\Empty"));
        s.createKey(QStringLiteral("SOFTWARE\\Other"));
        const QString other = QStringLiteral("SOFTWARE\\Other");
        s.setValue(other, QStringLiteral("Bytes"),
                   {REG_BINARY, QByteArray("\x00\x01\"\\\n\xff;=", 8)});
        s.setValue(other, QStringLiteral("Count"), {REG_DWORD, QByteArray("\x2a\0\0\0", 4)});
        s.setValue(other, QStringLiteral("Fill"), {REG_SZ, QByteArray("abc\0\xcc\xcd\0\0", 8)});
        s.setValue(other, QStringLiteral("Quote \"and\" \\ Grüße"),
                   {REG_EXPAND_SZ, QByteArray("%HOME%\\x\0", 9)});
        s.setValue(other, QStringLiteral("Empty"), {REG_SZ, QByteArray()});
        s.setValue(other, QString(), {REG_MULTI_SZ, QByteArray("a\0b\0\0", 5)});
        s.commit();
    }
    const QString before = w.dump();

    const Result exported = w.run({"export"});
    QCOMPARE(exported.status, 0);
    QVERIFY(exported.out.startsWith(QLatin1String(kHiveTextHeader)));
    QVERIFY2(exported.out.contains(u"\"Moves\"=REG_SZ:50:\"0\""), qPrintable(exported.out));
    const QString file = w.writeFile(QStringLiteral("hive.txt"), exported.out.toUtf8());

    QCOMPARE(w.run({"delete", "HKLM\\SOFTWARE"}).status, 0);
    QCOMPARE(w.dump(), QString());
    const Result imported = w.run({"import", file});
    QCOMPARE(imported.err, QString());
    QCOMPARE(imported.status, 0);
    QCOMPARE(w.dump(), before);
    QCOMPARE(w.run({"export"}).out, exported.out);

    // One key exported: that key and what is below it only.
    const Result part = w.run({"export", "HKLM\\SOFTWARE\\Other"});
    QCOMPARE(part.status, 0);
    QVERIFY(part.out.contains(u"[HKLM\\SOFTWARE\\Other]"));
    QVERIFY(!part.out.contains(u"Tintwork"));
}

void TestRegTool::failures_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("file"); // written to FILE when not empty
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QString missing = kDemo + QStringLiteral("\\Missing");
    const QByteArray header = QByteArray(kHiveTextHeader) + "\n[HKLM\\SOFTWARE\\X]\n";
    QTest::newRow("query: missing key") << QStringList{"query", missing} << QByteArray() << 1
                                        << "The key HKLM\\SOFTWARE\\Tintwork\\Demo\\Missing "
                                           "does not exist.";
    QTest::newRow("query: missing value") << QStringList{"query", kDemo, "Nope"} << QByteArray()
                                          << 1 << "The value \"Nope\" does not exist";
    QTest::newRow("delete: missing key")
        << QStringList{"delete", missing} << QByteArray() << 1 << "does not exist";
    QTest::newRow("delete: missing value")
        << QStringList{"delete", kDemo, "Nope"} << QByteArray() << 1 << "does not exist";
    QTest::newRow("export: missing key")
        << QStringList{"export", missing} << QByteArray() << 1 << "does not exist";
    QTest::newRow("import: missing file")
        << QStringList{"import", "/nonexistent/hive.txt"} << QByteArray() << 1 << "Cannot read";
    QTest::newRow("import: not an export")
        << QStringList{"import", "FILE"} << QByteArray("[HKLM\\SOFTWARE\\X]\n") << 1
        << "line 1: not a tintwork-reg export";
    QTest::newRow("import: bad hex") << QStringList{"import", "FILE"}
                                     << header + "\"a\"=REG_SZ:1:\"\"\n\"b\"=REG_BINARY:2:hex:0g\n"
                                     << 1 << "line 4: bad hex byte";
    QTest::newRow("import: data beyond the byte count")
        << QStringList{"import", "FILE"} << header + "\"a\"=REG_SZ:2:\"abc\"\n"
        << 1 << "line 3: 3 bytes of data do not fit";
    QTest::newRow("import: unclosed quote")
        << QStringList{"import", "FILE"} << header + "\"a=REG_SZ:2:\"ab\"\n"
        << 1 << "line 3";
    QTest::newRow("import: value before a key")
        << QStringList{"import", "FILE"} << QByteArray(kHiveTextHeader) + "\n\"a\"=REG_SZ:1:\"\"\n"
        << 1 << "line 2";
    QTest::newRow("import: unknown type")
        << QStringList{"import", "FILE"} << header + "\"a\"=REG_TEXT:1:\"\"\n"
        << 1 << "line 3";
    QTest::newRow("import: more than an import writes")
        << QStringList{"import", "FILE"}
        << header + QByteArray("\"a\"=REG_BINARY:1048576:hex:\n").repeated(17) << 1
        << "line 18: the import would write more than 16777216 bytes (16 MB), the most it takes; "
           "nothing was imported.";

    QTest::newRow("no command") << QStringList{} << QByteArray() << 2 << "Usage:";
    QTest::newRow("unknown command") << QStringList{"list"} << QByteArray() << 2 << "Usage:";
    QTest::newRow("query without key") << QStringList{"query"} << QByteArray() << 2 << "Usage:";
    QTest::newRow("key without root")
        << QStringList{"query", "SOFTWARE\\Tintwork"} << QByteArray() << 2 << "HKLM";
    QTest::newRow("other root") << QStringList{"query", "HKCU\\SOFTWARE"} << QByteArray() << 2
                                << "Usage:";
    QTest::newRow("add without --data")
        << QStringList{"add", kDemo, "Moves"} << QByteArray() << 2 << "Usage:";
    QTest::newRow("add with a bad --size")
        << QStringList{"add", kDemo, "--data", "1", "--size", "x"} << QByteArray() << 2 << "--size";
    QTest::newRow("delete the root")
        << QStringList{"delete", "HKLM"} << QByteArray() << 2 << "cannot be deleted";

    const QString deep = QStringLiteral("HKLM") + QStringLiteral("\\k").repeated(33);
    const QString longName = QStringLiteral("HKLM\\SOFTWARE\\") + QString(256, u'n');
    QTest::newRow("add: a key 33 levels deep")
        << QStringList{"add", deep, "--data", "1"} << QByteArray() << 2
        << "A key path can be at most 32 levels deep below HKLM; this one has 33.";
    QTest::newRow("query: a key 33 levels deep")
        << QStringList{"query", deep} << QByteArray() << 2 << "at most 32 levels";
    QTest::newRow("add: a key name of 256 bytes")
        << QStringList{"add", longName, "--data", "1"} << QByteArray() << 2
        << "A key name can be at most 255 bytes long";
    QTest::newRow("import: a key name of 256 bytes")
        << QStringList{"import", "FILE"}
        << QByteArray(kHiveTextHeader) + "\n[" + longName.toUtf8() + "]\n"
        << 1 << "line 2: A key name can be at most 255 bytes long";
}

void TestRegTool::failures() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    QFETCH(QString, message);
    ToolWorld w;
    w.firstRun();
    if (!file.isEmpty())
        args.replaceInStrings(QStringLiteral("FILE"), w.writeFile(QStringLiteral("in.txt"), file));
    const QString before = w.dump();

    const Result r = w.run(args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(w.dump(), before);
}

void TestRegTool::keyPathsUpToTheBounds() {
    ToolWorld w;
    const QString deepest = QStringLiteral("HKLM") + QStringLiteral("\\k").repeated(32);
    const QString longest = QStringLiteral("HKLM\\SOFTWARE\\") + QString(255, u'n');
    for (const QString& key : {deepest, longest}) {
        QCOMPARE(w.run({"add", key, "V", "--data", "1"}).status, 0);
        QCOMPARE(w.run({"query", key}).out, QStringLiteral("V\tREG_SZ\t2\t1\n"));
    }
}

// As the game takes it: a store with nothing in it yet.
void TestRegTool::zeroLengthStoreIsANewStore() {
    ToolWorld w;
    QCOMPARE(w.writeFile(QStringLiteral("hive.sqlite3"), QByteArray()), w.hive.location());
    const Result query = w.run({"query", kDemo});
    QCOMPARE(query.status, 1);
    QVERIFY2(query.err.contains(u"does not exist"), qPrintable(query.err));
    const Result exported = w.run({"export"});
    QCOMPARE(exported.status, 0);
    QCOMPARE(exported.out, QString::fromLatin1(kHiveTextHeader) + u'\n');
    QCOMPARE(w.run({"add", kDemo, "Moves", "--data", "5", "--size", "50"}).status, 0);
    QCOMPARE(w.run({"query", kDemo}).out, QStringLiteral("Moves\tREG_SZ\t50\t5\n"));
}

#ifndef Q_OS_WIN
void TestRegTool::programUsesTheGamesHive() {
    QTemporaryDir dataHome;
#ifdef Q_OS_WIN
    const QString program =
        qEnvironmentVariable("TW_BUILD_DIR") + QStringLiteral("/tintwork-reg.exe");
#else
    const QString program = qEnvironmentVariable("TW_BUILD_DIR") + QStringLiteral("/tintwork-reg");
#endif
    QVERIFY2(QFileInfo::exists(program), qPrintable(program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(30000);
        return Result{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                      QString::fromUtf8(p.readAllStandardOutput()),
                      QString::fromUtf8(p.readAllStandardError())};
    };

    QCOMPARE(run({"query", kDemo}).status, 1);
    QCOMPARE(run({"add", kDemo, "Moves", "--data", "5", "--size", "50"}).status, 0);
    QVERIFY(QFileInfo::exists(dataHome.filePath(QStringLiteral("tintwork/hive.sqlite3"))));
    QCOMPARE(run({"query", kDemo}).out, QStringLiteral("Moves\tREG_SZ\t50\t5\n"));
    QCOMPARE(run({"query", kDemo, "Nope"}).status, 1);
    const Result usage = run({"frobnicate"});
    QCOMPARE(usage.status, 2);
    QVERIFY(usage.err.contains(u"Usage:"));
}
#endif

QTEST_GUILESS_MAIN(TestRegTool)
#include "test_regtool.moc"
