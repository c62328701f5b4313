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
        QTest::newRow("no arguments") << QStringList{"tintwork"} << QString() << QString();
        QTest::newRow("other arguments ignored")
            << QStringList{"tintwork", "-x", "file"} << QString() << QString();
        QTest::newRow("the program's own name is not an option")
            << QStringList{"--version"} << QString() << QString();
        QTest::newRow("version") << QStringList{"tintwork", "--version"} << version << version;
        QTest::newRow("version after another argument")
            << QStringList{"tintwork", "-x", "--version"} << version << version;
        QTest::newRow("help names the store")
            << QStringList{"tintwork", "--help"} << version << QStringLiteral("/data/hive.sqlite3");
        QTest::newRow("help says how to start afresh")
            << QStringList{"tintwork", "-h"} << version
            << QStringLiteral("tintwork-reg delete 'HKLM\\SOFTWARE\\Tintwork\\Gold'");
    }
    void reply() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, starts);
        QFETCH(QString, contains);
        const auto reply = commandLineReply(arguments, QStringLiteral("Gold"),
                                            QStringLiteral("/data/hive.sqlite3"));
        QCOMPARE(reply.has_value(), !starts.isEmpty());
        if (reply) {
            QVERIFY2(reply->startsWith(starts), qPrintable(*reply));
            QVERIFY2(reply->contains(contains), qPrintable(*reply));
        }
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
