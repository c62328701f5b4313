/*
 * Tests the edition key's settings: how each flag and counter reads stored text, how flags are
 * written, which first-run values exist and in what order, the shape of installation codes, and
 * the EdgeMarks preference. Every slot runs on an in-memory hive that init() rebuilds and fills
 * with first-run values for a fixed date and four tiles. The EdgeMarks tests also use store files
 * on disk, read back through new Hive objects as a later start would.
 */
#include "settings/EditionSettings.h"
#include "settings/Startup.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <QtTest>

using namespace tintwork;

// The edition key's declaration: how each flag reads any stored text, and the
// first-run values InitSettings creates from it.
class TestEditionSettings : public QObject {
    Q_OBJECT
    QString edition = QStringLiteral("Demo");
    // Declared before store and settings, because both are built from *hive during member
    // initialisation.
    std::unique_ptr<Hive> hive = Hive::inMemory();
    // Held in an optional so that init() can rebuild the Settings on a new hive; emplace builds it
    // in the same storage, so settings keeps naming the current one.
    std::optional<Settings> store;
    Settings& settings = store.emplace(*hive, edition);

private slots:
    void init() {
        // Reset before the assignment below, so the Settings made on the old hive is gone before
        // that hive is destroyed.
        store.reset();
        hive = Hive::inMemory();
        store.emplace(*hive, edition);
        HiveSession session(*hive, HiveSession::Write);
        session.createKey(settings.editionKey());
        // Four tiles give Puzzle1 to Puzzle4, and the date text becomes StartingDate, as
        // firstRun_data expects. Each text is stored as REG_SZ padded by slotBytes to kSlotSize.
        for (const auto& [name, text] : firstRunValues({QStringLiteral("1/2/26 3:04:05"), 4}))
            session.setValue(settings.editionKey(), name, {REG_SZ, slotBytes(text, kSlotSize)});
        session.commit();
    }

    // CompleteHelp reads false only for exactly "FALSE", and SoundEffect reads true only for
    // exactly "TRUE". Any other text falls back to help used and sound off: "true", "" and "
    // FALSE" all give true and false.
    void flagsRead_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("helpUsed");
        QTest::addColumn<bool>("soundOn");
        QTest::newRow("TRUE") << "TRUE" << true << true;
        QTest::newRow("FALSE") << "FALSE" << false << false;
        QTest::newRow("other case") << "true" << true << false;
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("padded") << " FALSE" << true << false;
    }
    void flagsRead() {
        QFETCH(QString, stored);
        // The same text goes to both flags, so each row checks both readings.
        settings.WriteSetting(setting::CompleteHelp.name, stored);
        settings.WriteSetting(setting::SoundEffect.name, stored);
        QTEST(setting::CompleteHelp.read(settings), "helpUsed");
        QTEST(setting::SoundEffect.read(settings), "soundOn");
    }

    void flagsWrite() {
        // Writes give the exact upper-case forms that the readers accept.
        setting::SoundEffect.write(settings, false);
        QCOMPARE(settings.ReadSetting(QStringLiteral("SoundEffect")), QStringLiteral("FALSE"));
        setting::SoundEffect.write(settings, true);
        QCOMPARE(settings.ReadSetting(QStringLiteral("SoundEffect")), QStringLiteral("TRUE"));
    }

    // Expected texts after init(): the flags' defaults, the given date unchanged, zero counters,
    // and PuzzleN holding N.
    void firstRun_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("CompleteHelp") << "CompleteHelp"
                                      << "FALSE";
        QTest::newRow("SoundEffect") << "SoundEffect"
                                     << "TRUE";
        QTest::newRow("StartingDate") << "StartingDate"
                                      << "1/2/26 3:04:05";
        QTest::newRow("Moves") << "Moves"
                               << "0";
        QTest::newRow("Duration") << "Duration"
                                  << "0";
        QTest::newRow("Correct") << "Correct"
                                 << "0";
        QTest::newRow("Puzzle1") << "Puzzle1"
                                 << "1";
        QTest::newRow("Puzzle4") << "Puzzle4"
                                 << "4";
    }
    void firstRun() {
        QFETCH(QString, name);
        QTEST(settings.ReadSetting(name), "text");
    }

    void firstRunOrderAndCount() {
        QStringList names;
        // With 25 tiles, six fixed names come first, then Puzzle1 to Puzzle25, for 31 entries in
        // all. The empty date does not affect the names.
        for (const auto& [name, text] : firstRunValues({QString(), 25}))
            names.append(name);
        QStringList expected{"CompleteHelp", "SoundEffect", "StartingDate",
                             "Moves",        "Duration",    "Correct"};
        for (int tile = 1; tile <= 25; ++tile)
            expected.append(QStringLiteral("Puzzle%1").arg(tile));
        QCOMPARE(names, expected);
        QCOMPARE(firstRunValues({QString(), 25}).last(),
                 SettingText(QStringLiteral("Puzzle25"), QStringLiteral("25")));
    }

    // The shipped draw: codes of the shape ddd-ddd-ddd-ddd, each draw 0..999, and
    // no two first runs given the same code.
    void systemDrawGivesCodesOfTheirShape() {
        const GroupDraw draw = systemDraw();
        // A thousand draws from one generator, each of which must fall in 0..999.
        for (int i = 0; i < 1000; ++i) {
            const int group = draw();
            QVERIFY2(group >= 0 && group <= 999, qPrintable(QString::number(group)));
        }
        // The pattern is anchored, so the whole code must match. A draw below 100 must therefore
        // appear with leading zeros.
        static const QRegularExpression shape(QRegularExpression::anchoredPattern(
            QStringLiteral("[0-9]{3}-[0-9]{3}-[0-9]{3}-[0-9]{3}")));
        // Two separately made generators must still give different codes.
        const QString first = makeInstallationCode(systemDraw());
        const QString second = makeInstallationCode(systemDraw());
        QVERIFY2(shape.match(first).hasMatch(), qPrintable(first));
        QVERIFY2(shape.match(second).hasMatch(), qPrintable(second));
        QVERIFY(first != second);
    }

    void countersRead_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        // Surrounding spaces are ignored. Text that is not a number reads as 0, and so does
        // 2147483648, one past the largest qint32.
        QTest::newRow("number") << "42" << 42;
        QTest::newRow("spaces") << " 7 " << 7;
        QTest::newRow("text") << "many" << 0;
        QTest::newRow("too large") << "2147483648" << 0;
    }
    void countersRead() {
        QFETCH(QString, stored);
        settings.WriteSetting(setting::Moves.name, stored);
        // The read result is converted to int to match the column's type.
        QTEST(int(setting::Moves.read(settings)), "count");
    }

    // The edge marks preference in a store file on disk, read back through a new
    // hive each time as a later start does.
    void edgeMarksRoundTripThroughTheStoreFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hive.sqlite3"));
        GameState state;
        state.editionName = edition;
        state.StartTime = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        state.useHive(std::make_unique<Hive>(path));
        // A first run in the file, drawing 7 for each group of the code. The edition key's values
        // are kept in before for the comparison at the end.
        InitSettings(state, [] { return 7; });
        const QList<NamedValue> before =
            HiveSession(*state.hive, HiveSession::Read).values(state.settings->editionKey());

        // Each read and write opens its own Hive on the path, so every value comes from the file.
        // A successful write returns an empty string.
        QCOMPARE(preference::EdgeMarks.read(Hive(path)), false); // never chosen
        for (bool on : {true, false, true}) {
            QCOMPARE(preference::EdgeMarks.write(Hive(path), on), QString());
            QCOMPARE(preference::EdgeMarks.read(Hive(path)), on);
        }
        const Hive hive(path);
        HiveSession session(hive, HiveSession::Read);
        // The last write in the loop was true. It is stored as "TRUE" plus its NUL, 5 bytes, not
        // padded to a slot.
        QCOMPARE(session.value(QStringLiteral("SOFTWARE\\Tintwork\\Preferences"),
                               QStringLiteral("EdgeMarks")),
                 std::optional<RegValue>(RegValue{REG_SZ, QByteArray("TRUE", 5)}));
        // The edition's values, their list and their order, are as they were.
        QCOMPARE(session.values(state.settings->editionKey()).size(), before.size());
        const QList<NamedValue> after = session.values(state.settings->editionKey());
        // Compares by position, so the order of the edition's values must also be unchanged.
        for (qsizetype i = 0; i < before.size(); ++i) {
            QCOMPARE(after[i].name, before[i].name);
            QCOMPARE(after[i].value, before[i].value);
        }
    }

    void edgeMarksReadAnyStoredValue_data() {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("on");
        // Only REG_SZ text "TRUE" reads as on, whether it ends at its NUL or is padded to a slot.
        // Lower case, empty data and a DWORD of 1 all read as off.
        QTest::newRow("TRUE") << quint32(REG_SZ) << QByteArray("TRUE", 5) << true;
        QTest::newRow("FALSE") << quint32(REG_SZ) << QByteArray("FALSE", 6) << false;
        QTest::newRow("in a long slot") << quint32(REG_SZ) << slotBytes("TRUE", kSlotSize) << true;
        QTest::newRow("other case") << quint32(REG_SZ) << QByteArray("true", 5) << false;
        QTest::newRow("empty") << quint32(REG_SZ) << QByteArray() << false;
        QTest::newRow("a number") << quint32(REG_DWORD) << QByteArray("\x01\0\0\0", 4) << false;
    }
    void edgeMarksReadAnyStoredValue() {
        QFETCH(quint32, type);
        QFETCH(QByteArray, data);
        // Written straight into this test's in-memory hive. init() gives every row a fresh hive,
        // so no earlier row's value remains.
        HiveSession session(*hive, HiveSession::Write);
        session.createKey(kPreferencesKey);
        session.setValue(kPreferencesKey, preference::EdgeMarks.name, {type, data});
        session.commit();
        QTEST(preference::EdgeMarks.read(*hive), "on");
    }

    // A store that cannot be opened: the choice reads as off, and writing it says why it failed.
    void edgeMarksInAStoreThatCannotBeOpened() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // "blocker" is a regular file, so a store path below it cannot be opened.
        const Hive broken(dir.filePath(QStringLiteral("blocker/hive.sqlite3")));
        QCOMPARE(preference::EdgeMarks.read(broken), false);
        // The failed write returns SQLite's own error text.
        QCOMPARE(preference::EdgeMarks.write(broken, true),
                 QStringLiteral("unable to open database file"));
    }
};

QTEST_GUILESS_MAIN(TestEditionSettings)
#include "test_edition_settings.moc"
