/*
 * Checks parseCommandLine, which turns the argument list into a CommandLine holding three things:
 * an optional reply text to print instead of starting the game, an optional edge-marks choice, and
 * an error text. The first argument is the program's name and is never read as an option, and
 * arguments the parser does not know are ignored. Reply rows check the start of the text and one
 * fragment of it. Edge-mark rows check the choice, the exact error and that no reply is made.
 */
#include "shell/CommandLine.h"

#include <QTest>

using namespace tintwork;

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void reply_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("starts"); // empty: the game starts
        QTest::addColumn<QString>("contains");
        const QString version = QStringLiteral("Tintwork 3.3.2 (Gold edition)\n");
        // An empty starts column means no reply, so the game starts.
        QTest::newRow("no arguments") << QStringList{"tintwork"} << QString() << QString();
        QTest::newRow("other arguments ignored")
            << QStringList{"tintwork", "-x", "file"} << QString() << QString();
        QTest::newRow("the program's own name is not an option")
            << QStringList{"--version"} << QString() << QString();
        // --version, -h and --help, even after other arguments, give a reply that opens with the
        // version line naming the edition. Help also names the store path, the delete command for
        // the edition's key and the --edge-marks switch.
        QTest::newRow("version") << QStringList{"tintwork", "--version"} << version << version;
        QTest::newRow("version after another argument")
            << QStringList{"tintwork", "-x", "--version"} << version << version;
        QTest::newRow("help names the store")
            << QStringList{"tintwork", "--help"} << version << QStringLiteral("/data/hive.sqlite3");
        QTest::newRow("help says how to start afresh")
            << QStringList{"tintwork", "-h"} << version
            << QStringLiteral("tintwork-reg delete 'HKLM\\SOFTWARE\\Tintwork\\Gold'");
        QTest::newRow("help names the edge marks switch")
            << QStringList{"tintwork", "--help"} << version
            << QStringLiteral("--edge-marks on|off");
        QTest::newRow("help after a choice of edge marks")
            << QStringList{"tintwork", "--edge-marks", "on", "--help"} << version << version;
    }
    void reply() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, starts);
        QFETCH(QString, contains);
        const auto reply = parse(arguments).reply;
        QCOMPARE(reply.has_value(), !starts.isEmpty());
        if (reply) {
            QVERIFY2(reply->startsWith(starts), qPrintable(*reply));
            QVERIFY2(reply->contains(contains), qPrintable(*reply));
        }
    }

    void edgeMarks_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("choice"); // -1: none, 0: off, 1: on
        QTest::addColumn<QString>("error");
        const auto refused = [](const char* given) {
            return QStringLiteral("tintwork: --edge-marks takes on or off, not \"%1\"\n"
                                  "Try 'tintwork --help' for more information.\n")
                .arg(QString::fromLatin1(given));
        };
        const QString missing = QStringLiteral("tintwork: --edge-marks needs on or off\n"
                                               "Try 'tintwork --help' for more information.\n");
        QTest::newRow("not given") << QStringList{"tintwork"} << -1 << QString();
        QTest::newRow("on") << QStringList{"tintwork", "--edge-marks", "on"} << 1 << QString();
        QTest::newRow("off") << QStringList{"tintwork", "--edge-marks", "off"} << 0 << QString();
        // The value may come as the next argument or after an equals sign, in any letter case, and
        // a later switch overrides an earlier one.
        QTest::newRow("with an equals sign")
            << QStringList{"tintwork", "--edge-marks=on"} << 1 << QString();
        QTest::newRow("any letter case")
            << QStringList{"tintwork", "--edge-marks", "OFF"} << 0 << QString();
        QTest::newRow("the last one counts")
            << QStringList{"tintwork", "--edge-marks", "on", "--edge-marks", "off"} << 0
            << QString();
        QTest::newRow("among ignored arguments")
            << QStringList{"tintwork", "-x", "--edge-marks", "on", "file"} << 1 << QString();
        // A refused or missing value leaves no choice and gives a two-line error. The word after
        // --edge-marks is always taken as its value, so --version in that place is refused rather
        // than answered.
        QTest::newRow("other value")
            << QStringList{"tintwork", "--edge-marks", "yes"} << -1 << refused("yes");
        QTest::newRow("missing value") << QStringList{"tintwork", "--edge-marks"} << -1 << missing;
        QTest::newRow("empty after equals")
            << QStringList{"tintwork", "--edge-marks="} << -1 << missing;
        QTest::newRow("a switch is not a value")
            << QStringList{"tintwork", "--edge-marks", "--version"} << -1 << refused("--version");
    }
    void edgeMarks() {
        QFETCH(QStringList, arguments);
        QFETCH(int, choice);
        QFETCH(QString, error);
        const CommandLine line = parse(arguments);
        QCOMPARE(line.edgeMarks.has_value(), choice >= 0);
        if (line.edgeMarks)
            QCOMPARE(*line.edgeMarks, choice == 1);
        QCOMPARE(line.error, error);
        QVERIFY(!line.reply);
    }

private:
    // Fixes the edition and store path so the help rows can look for Gold and /data/hive.sqlite3
    // in the reply.
    static CommandLine parse(const QStringList& arguments) {
        return parseCommandLine(arguments, QStringLiteral("Gold"),
                                QStringLiteral("/data/hive.sqlite3"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
