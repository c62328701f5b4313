/*
 * Checks how the edition's settings read and write their stored text. Each test starts from a
 * fresh in-memory Hive whose edition key already holds the first-run values, and then works
 * through Settings and the setting declarations. The flag and counter tests store raw text with
 * WriteSetting and compare what each declaration's read returns, so they fix exactly which strings
 * count as true or as a number.
 */
#include "settings/EditionSettings.h"

#include <QtTest>

using namespace tintwork;

// The edition key's declaration: how each flag reads any stored text, and the
// first-run values InitSettings creates from it.
class TestEditionSettings : public QObject {
    Q_OBJECT
    QString edition = QStringLiteral("Demo");
    // Settings is built on *hive, so hive must be declared before store. The settings reference is
    // bound once to the object inside store, and init re-emplaces into that same optional rather
    // than replacing the optional.
    std::unique_ptr<Hive> hive = Hive::inMemory();
    std::optional<Settings> store;
    Settings& settings = store.emplace(*hive, edition);

private slots:
    void init() {
        // The old Settings is dropped before the Hive it was built on is replaced.
        store.reset();
        hive = Hive::inMemory();
        store.emplace(*hive, edition);
        HiveSession session(*hive, HiveSession::Write);
        session.createKey(settings.editionKey());
        // Four puzzles give Puzzle1 to Puzzle4. Each text is padded by slotBytes to kSlotSize
        // before it is stored as REG_SZ.
        for (const auto& [name, text] : firstRunValues(QStringLiteral("1/2/26 3:04:05"), 4))
            session.setValue(settings.editionKey(), name, {REG_SZ, slotBytes(text, kSlotSize)});
        session.commit();
    }

    void flagsRead_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("helpUsed");
        QTest::addColumn<bool>("soundOn");
        // CompleteHelp is false only for exactly FALSE, and SoundEffect is true only for exactly
        // TRUE. There is no case folding or trimming, so " FALSE" reads as help used and sound
        // off.
        QTest::newRow("TRUE") << "TRUE" << true << true;
        QTest::newRow("FALSE") << "FALSE" << false << false;
        QTest::newRow("other case") << "true" << true << false;
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("padded") << " FALSE" << true << false;
    }
    void flagsRead() {
        QFETCH(QString, stored);
        settings.WriteSetting(setting::CompleteHelp.name, stored);
        settings.WriteSetting(setting::SoundEffect.name, stored);
        QTEST(setting::CompleteHelp.read(settings), "helpUsed");
        QTEST(setting::SoundEffect.read(settings), "soundOn");
    }

    void flagsWrite() {
        setting::SoundEffect.write(settings, false);
        QCOMPARE(settings.ReadSetting(QStringLiteral("SoundEffect")), QStringLiteral("FALSE"));
        setting::SoundEffect.write(settings, true);
        QCOMPARE(settings.ReadSetting(QStringLiteral("SoundEffect")), QStringLiteral("TRUE"));
    }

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
        const QList<SettingText> values = firstRunValues(QString(), 25);
        // Six fixed entries come first, then one per puzzle, so 25 puzzles give 31 pairs ending in
        // Puzzle25 with the text 25.
        QCOMPARE(values.size(), 6 + 25);
        QCOMPARE(values.first().first, QStringLiteral("CompleteHelp"));
        QCOMPARE(values.last(), SettingText(QStringLiteral("Puzzle25"), QStringLiteral("25")));
    }

    void countersRead_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        // Surrounding spaces are ignored, while non-numeric text and 2147483648, one past the int
        // maximum, both read as 0.
        QTest::newRow("number") << "42" << 42;
        QTest::newRow("spaces") << " 7 " << 7;
        QTest::newRow("text") << "many" << 0;
        QTest::newRow("too large") << "2147483648" << 0;
    }
    void countersRead() {
        QFETCH(QString, stored);
        settings.WriteSetting(setting::Moves.name, stored);
        QTEST(int(setting::Moves.read(settings)), "count");
    }
};

QTEST_GUILESS_MAIN(TestEditionSettings)
#include "tst_edition_settings.moc"
