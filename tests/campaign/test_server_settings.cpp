// The campaign settings file's reader: the [Server] section of campaign.ini.
#include "campaign/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tintwork;

class TestServerSettings : public QObject {
    Q_OBJECT

private slots:
    // One file sets every key the reader knows. The CAFile is written as the relative
    // "certs/ca.pem" but comes back as the path under the temporary folder, so a relative CAFile
    // is resolved against the folder of campaign.ini. Neither time-out is in the file, so the two
    // 20s are the reader's defaults.
    void serverSettingsAreRead() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("campaign.ini"));
        // "se,cr=et" holds a comma and a second '=', and the expected password is the whole text:
        // only the first '=' on a line splits key from value.
        writeFile(ini, "[Server]\nHost=ftp.example.org\nPort=2121\nUser=tintwork\n"
                       "Password=se,cr=et\nCAFile=certs/ca.pem\n");
        // The CA file has to exist, since a CAFile that is not there is refused (see the row
        // "CAFile that is not there"); a one-character file is enough.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("certs")));
        writeFile(dir.filePath(QStringLiteral("certs/ca.pem")), "-");
        const ServerSettings server = readServerSettings(ini);
        QCOMPARE(server.host, QStringLiteral("ftp.example.org"));
        QCOMPARE(server.port, 2121);
        QCOMPARE(server.user, QStringLiteral("tintwork"));
        QCOMPARE(server.password, QStringLiteral("se,cr=et"));
        QCOMPARE(server.caFile, dir.filePath(QStringLiteral("certs/ca.pem")));
        QCOMPARE(server.connectTimeout, 20);
        QCOMPARE(server.responseTimeout, 20);
    }

    // Each row gives the file's bytes and a piece of the error's description. An empty content
    // writes no file at all, so the "no file" row checks the text for a missing campaign.ini.
    void unusableServerSettingsAreRefused_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("says");
        QTest::newRow("no file") << QByteArray() << "is missing";
        QTest::newRow("no host") << QByteArray("[Server]\nPort=21\n") << "no usable Host";
        // User and password inside the host are refused instead of being taken apart.
        QTest::newRow("credentials in the host")
            << QByteArray("[Server]\nHost=me:pw@example.org\n") << "no usable Host";
        // Characters that make no host name, which libcurl would read as URL syntax.
        QTest::newRow("semicolon")
            << QByteArray("[Server]\nHost=127.0.0.1;x\n") << "no usable Host";
        QTest::newRow("comma") << QByteArray("[Server]\nHost=a,b\n") << "no usable Host";
        QTest::newRow("star") << QByteArray("[Server]\nHost=*\n") << "no usable Host";
        QTest::newRow("IPv6 with a letter not hex")
            << QByteArray("[Server]\nHost=[fe80::g1]\n") << "no usable Host";
        // 70000 is above 65535, the highest TCP port.
        QTest::newRow("bad port") << QByteArray("[Server]\nHost=a.example\nPort=70000\n") << "Port";
        QTest::newRow("bad time-out")
            << QByteArray("[Server]\nHost=a.example\nResponseTimeout=soon\n") << "ResponseTimeout";
        // Here the whole description is given: the reader names the port it found and tells where
        // to write it.
        QTest::newRow("host with a port")
            << QByteArray("[Server]\nHost=ftp.example.org:2121\n")
            << "Host \"ftp.example.org:2121\" names a port; write the host alone and the port "
               "as Port=2121.";
        // A port that is no number gets its own full sentence, with the range 1 to 65535.
        QTest::newRow("port of words") << QByteArray("[Server]\nHost=a.example\nPort=twenty\n")
                                       << "Port \"twenty\" is not a number from 1 to 65535.";
        QTest::newRow("CAFile that is not there")
            << QByteArray("[Server]\nHost=a.example\nCAFile=none.pem\n")
            << "none.pem\" does not exist.";
        // The line ends at the LF, so the CR stays inside the value; the text after it reads as a
        // further FTP command, and the value is refused because of the CR.
        QTest::newRow("carriage return in the password")
            << QByteArray("[Server]\nHost=a.example\nPassword=pw\rDELE x.csv\n")
            << "Password holds a control character.";
        // The quote opens and the LF ends the line before it closes, so this case is reported as
        // an unclosed quote and not as a control character.
        QTest::newRow("quoted CR LF in the user")
            << QByteArray("[Server]\nHost=a.example\nUser=\"me\r\nDELE x.csv\"\n")
            << "User opens a double quote that it does not close.";
        // A tab counts as a control character, even at the end of the value.
        QTest::newRow("tab in the user") << QByteArray("[Server]\nHost=a.example\nUser=me\t\n")
                                         << "User holds a control character.";
        // The NUL is appended as a char because a QByteArray built from a C string would stop at
        // it; this way the NUL stays in the middle of the host.
        QTest::newRow("NUL in the host") << QByteArray("[Server]\nHost=a.exa") + '\0' + "mple\n"
                                         << "Host holds a control character.";
        // DEL (0x7F) counts as a control character too, not only bytes below 0x20.
        QTest::newRow("DEL in the password")
            << QByteArray("[Server]\nHost=a.example\nPassword=p\x7fw\n")
            << "Password holds a control character.";
        QTest::newRow("unclosed quote") << QByteArray("[Server]\nHost=a.example\nPassword=\"pw\n")
                                        << "Password opens a double quote that it does not close.";
    }
    // Every row must end in a TransferError: a read that returns fails the test with "accepted".
    void unusableServerSettingsAreRefused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("campaign.ini"));
        if (!content.isEmpty())
            writeFile(ini, content);
        try {
            readServerSettings(ini);
            QFAIL("accepted");
        } catch (const TransferError& error) {
            QVERIFY2(error.description().contains(says), qPrintable(error.description()));
        }
    }

    // Each row's line is added after the [Server] section's Host=a.example, and the expected host
    // and password are what the parser keeps.
    void serverSettingValues_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password");
        const QString host = QStringLiteral("a.example");
        QTest::newRow("quoted ;") << QByteArray("Password=\"ab;cd\"") << host << "ab;cd";
        // A ';' inside a value does not start a comment: only a line that opens with ';' is one.
        QTest::newRow("unquoted ; is kept") << QByteArray("Password=ab;cd") << host << "ab;cd";
        QTest::newRow("quoted spaces") << QByteArray("Password=\" pw \"") << host << " pw ";
        // Backslashes are not escapes, so "\r\n" stays four characters.
        QTest::newRow("backslashes are text")
            << QByteArray("Password=\"a\\r\\nb\"") << host << "a\\r\\nb";
        QTest::newRow("comma") << QByteArray("Password=a,b") << host << "a,b";
        QTest::newRow("keys in any case") << QByteArray("PASSWORD=pw") << host << "pw";
        // This row's Host line comes after Host=a.example and wins, so a later key replaces an
        // earlier one. The brackets are stripped. The password stays empty because no line sets
        // it.
        QTest::newRow("IPv6 in brackets") << QByteArray("Host=[::1]") << "::1"
                                          << "";
        QTest::newRow("IPv6") << QByteArray("Host=fe80::1") << "fe80::1"
                              << "";
    }
    void serverSettingValues() {
        QFETCH(QByteArray, line);
        QFETCH(QString, host);
        QFETCH(QString, password);
        // CR LF line ends, a comment line, and an [Other] section with its own Host: only keys
        // under [Server] count, so "elsewhere" never comes back.
        const ServerSettings server = parseServerSettings(
            "; comment\r\n[Other]\r\nHost=elsewhere\r\n[Server]\r\nHost=a.example\r\n" + line +
                "\r\n",
            QStringLiteral("campaign.ini"));
        QCOMPARE(server.host, host);
        QCOMPARE(server.password, password);
    }

    // The shipped settings point at no real host and keep the account's password
    // out of the code: it is in the settings file only.
    void shippedSettingsNameAnUnresolvableHost() {
        // TW_SOURCE_DIR points the test at the settings file kept in the source tree.
        const QString ini = qEnvironmentVariable("TW_SOURCE_DIR") + "/resources/campaign.ini";
        const ServerSettings server = readServerSettings(ini);
        // A name under ".invalid" never resolves, so the shipped file cannot reach a real server.
        QVERIFY2(server.host.endsWith(QStringLiteral(".invalid")), qPrintable(server.host));
        QCOMPARE(server.port, 21);
        QCOMPARE(server.user, QStringLiteral("tintwork"));
        QVERIFY(!server.password.isEmpty());
    }

private:
    // The QFile closes when it goes out of scope, so the bytes are on disk before the caller reads
    // the file.
    static void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

QTEST_GUILESS_MAIN(TestServerSettings)
#include "test_server_settings.moc"
