// The one holder of the player's switches: what it loads, what a choice stores,
// and the signals the menu and the tiles follow.
#include "settings/EditionSettings.h"
#include "settings/Preferences.h"
#include "support/GameFixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tintwork;

class TestPreferences : public QObject {
    Q_OBJECT
    GameState state;

    Preferences& preferences() { return state.preferences; }
    const Settings& settings() { return *state.settings; }

private slots:
    void init() { test::resetGame(state); }

    void loadsBothFromTheStore_data() {
        QTest::addColumn<QString>("sound");
        QTest::addColumn<bool>("marks");
        QTest::newRow("first run") << "TRUE" << false;
        QTest::newRow("sound off, marks on") << "FALSE" << true;
        QTest::newRow("unreadable sound") << "yes" << true;
    }
    void loadsBothFromTheStore() {
        QFETCH(QString, sound);
        QFETCH(bool, marks);
        settings().WriteSetting(setting::SoundEffect.name, sound);
        QCOMPARE(preference::EdgeMarks.write(*state.hive, marks), QString());
        preferences().load(settings());
        QCOMPARE(preferences().soundOn(), sound == u"TRUE");
        QCOMPARE(preferences().edgeMarks(), marks);
        QCOMPARE(preferences().soundChosen(), std::nullopt);
    }

    // Each change is announced once, with its new value; what does not change is not.
    void announcesChangesOnly() {
        QSignalSpy sound(&preferences(), &Preferences::soundOnChanged);
        QSignalSpy marks(&preferences(), &Preferences::edgeMarksChanged);
        preferences().load(settings()); // as it was
        QCOMPARE(sound.size() + marks.size(), 0);

        QCOMPARE(preference::EdgeMarks.write(*state.hive, true), QString());
        preferences().load(settings());
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0][0].toBool(), true);
        QCOMPARE(preferences().chooseSound(settings(), false), QString());
        QCOMPARE(preferences().chooseSound(settings(), false), QString());
        QCOMPARE(sound.size(), 1);
        QCOMPARE(sound[0][0].toBool(), false);
    }

    // A choice is held and stored at once; the close's silence keeps it; a load
    // begins a new session with nothing chosen.
    void choiceOutlivesTheSilenceOfTheClose() {
        QCOMPARE(preferences().chooseSound(settings(), true), QString());
        QCOMPARE(setting::SoundEffect.text(settings()), QStringLiteral("TRUE"));
        preferences().silence();
        QVERIFY(!preferences().soundOn());
        QCOMPARE(preferences().soundChosen(), std::optional<bool>(true));
        QCOMPARE(setting::SoundEffect.text(settings()), QStringLiteral("TRUE"));
        preferences().load(settings());
        QVERIFY(preferences().soundOn());
        QCOMPARE(preferences().soundChosen(), std::nullopt);
    }

    // A failed write is told, and the choice holds for the session all the same.
    void failedWriteKeepsTheChoice() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        state.useHive(std::make_unique<Hive>(dir.filePath(QStringLiteral("blocker/hive.sqlite3"))));
        QCOMPARE(preferences().chooseSound(settings(), false),
                 QStringLiteral("unable to open database file"));
        QVERIFY(!preferences().soundOn());
        QCOMPARE(preferences().soundChosen(), std::optional<bool>(false));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "test_preferences.moc"
