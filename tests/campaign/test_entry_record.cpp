// The entry record, its file, its name on the server, and the transfer's
// requests and settings: plain classes, no windows.
#include "campaign/EntryRecord.h"
#include "campaign/Transfer.h"
#include "settings/GameState.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tintwork;

namespace {

EntryInputs fixture() {
    EntryInputs in;
    in.edition = QStringLiteral("Gold");
    in.installationCode = QStringLiteral("042-007-913-500");
    in.machineName = QStringLiteral("DESKTOP-7");
    in.logonName = QStringLiteral("ann");
    in.entryTime = QStringLiteral("3/14/26 9:26:53 AM");
    in.startingDate = QStringLiteral("1/2/26 3:04:05 AM");
    in.moves = 212;
    in.duration = 3725;
    in.correctTiles = QStringLiteral("25/25");
    in.completeHelp = QStringLiteral("FALSE");
    in.fullName = QStringLiteral("Ann Lee");
    in.emailAccount = QStringLiteral("ann@example.org");
    in.country = QStringLiteral("Canada");
    in.sex = Sex::Female;
    in.age = QStringLiteral("26 to 40");
    in.income = QStringLiteral("US$2,001 to US$3,000");
    in.occupation = QStringLiteral("Teacher");
    return in;
}

} // namespace

class TestEntryRecord : public QObject {
    Q_OBJECT

private slots:
    void recordHoldsTheSeventeenFieldsInOrder() {
        const EntryRecord record(fixture());
        QCOMPARE(record.fields().size(), EntryRecord::kFieldCount);
        QCOMPARE(record.line(),
                 QStringLiteral("Gold,042-007-913-500,\"DESKTOP-7\",\"ann\",3/14/26 9:26:53 AM,"
                                "1/2/26 3:04:05 AM,212,3725,25/25,FALSE,\"Ann Lee\","
                                "\"ann@example.org\",Canada,Female,\"26 to 40\","
                                "\"US$2,001 to US$3,000\",\"Teacher\""));
        EntryInputs male = fixture();
        male.sex = Sex::Male;
        QCOMPARE(EntryRecord(male).fields().at(13), QStringLiteral("Male"));
    }

    // Texts stay as typed; only what would break the line is quoted or doubled.
    void awkwardTextsStayOneField_data() {
        QTest::addColumn<int>("field"); // 0-based position in the record
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("quote in a quoted field") << 10 << "Ann \"Nan\" Lee"
                                                 << "\"Ann \"\"Nan\"\" Lee\"";
        QTest::newRow("comma in a quoted field") << 10 << "Lee, Ann"
                                                 << "\"Lee, Ann\"";
        QTest::newRow("spaces kept") << 11 << "  ann@example.org "
                                     << "\"  ann@example.org \"";
        QTest::newRow("non-ASCII name") << 10 << "Zoë Ångström-Łukasz 山田"
                                        << "\"Zoë Ångström-Łukasz 山田\"";
        QTest::newRow("comma in the country") << 12 << "Korea, Republic of"
                                              << "\"Korea, Republic of\"";
        QTest::newRow("quote in the country") << 12 << "Côte d\"Ivoire"
                                              << "\"Côte d\"\"Ivoire\"";
        QTest::newRow("country with spaces") << 12 << " Peru  "
                                             << " Peru  ";
        QTest::newRow("line break in the occupation") << 16 << "Cook\nBaker"
                                                      << "\"Cook\nBaker\"";
        QTest::newRow("carriage return in the country") << 12 << "Chad\r"
                                                        << "\"Chad\r\"";
        QTest::newRow("user name with a quote") << 3 << "o\"neil"
                                                << "\"o\"\"neil\"";
    }
    void awkwardTextsStayOneField() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        EntryInputs in = fixture();
        QString* targets[] = {nullptr,      nullptr,          nullptr,     &in.logonName, nullptr,
                              nullptr,      nullptr,          nullptr,     nullptr,       nullptr,
                              &in.fullName, &in.emailAccount, &in.country, nullptr,       nullptr,
                              nullptr,      &in.occupation};
        *targets[field] = typed;
        const EntryRecord record(in);
        QCOMPARE(record.fields().at(field), written);
        QCOMPARE(record.fields().size(), EntryRecord::kFieldCount);
    }

    void fileHoldsOneLineEndingInCrLf() {
        QTemporaryDir dir;
        const QString path = dir.filePath(kRecordFileName);
        EntryInputs in = fixture();
        in.fullName = QStringLiteral("Zoë");
        QString problem;
        QVERIFY(EntryRecord(fixture()).write(path, &problem));
        QVERIFY(EntryRecord(in).write(path, &problem)); // truncates the first one
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes, EntryRecord(in).line().toUtf8() + "\r\n");
        QCOMPARE(bytes.count('\n'), 1);
        QVERIFY(bytes.contains("\"Zo\xc3\xab\""));
    }

    void unwritableFileIsReported() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/") + kRecordFileName);
        QString problem;
        QVERIFY(!EntryRecord(fixture()).write(path, &problem));
        QVERIFY2(problem.contains(QStringLiteral("could not be saved")), qPrintable(problem));
        QVERIFY(problem.contains(QStringLiteral("TWkForm.csv")));
    }

    void recordPathHasOneSeparator_data() {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/opt/tintwork"
                               << "/opt/tintwork/TWkForm.csv";
        QTest::newRow("ends in a slash") << "/opt/tintwork/"
                                         << "/opt/tintwork/TWkForm.csv";
        QTest::newRow("root") << "/"
                              << "/TWkForm.csv";
        QTest::newRow("drive root") << "C:\\"
                                    << "C:\\TWkForm.csv";
        QTest::newRow("spaces") << "/home/a b/Tint work"
                                << "/home/a b/Tint work/TWkForm.csv";
    }
    void recordPathHasOneSeparator() {
        QFETCH(QString, programDir);
        QFETCH(QString, path);
        GameState state;
        state.programDir = programDir;
        QCOMPARE(state.programFile(kRecordFileName), path);
    }

    void remoteNameNeedsAnInstallationCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("remote");
        QTest::newRow("code") << "042-007-913-500"
                              << "042-007-913-500.csv";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("short group") << "42-007-913-500"
                                     << "";
        QTest::newRow("letters") << "04a-007-913-500"
                                 << "";
        QTest::newRow("path") << "../../etc/passwd"
                              << "";
        QTest::newRow("trailing space") << "042-007-913-500 "
                                        << "";
        QTest::newRow("other digits") << "٠٤٢-٠٠٧-٩١٣-٥٠٠"
                                      << "";
    }
    void remoteNameNeedsAnInstallationCode() {
        QFETCH(QString, code);
        QFETCH(QString, remote);
        QCOMPARE(remoteRecordName(code), remote);
    }

    void requestsAreParsed_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("put");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        QTest::newRow("put") << "PUT /opt/t/TWkForm.csv 1-2.csv" << true << "/opt/t/TWkForm.csv"
                             << "1-2.csv";
        QTest::newRow("spaces in the local path")
            << "PUT /home/a b/My  Games/TWkForm.csv 042-007-913-500.csv" << true
            << "/home/a b/My  Games/TWkForm.csv"
            << "042-007-913-500.csv";
        QTest::newRow("close") << "CLOSE" << false << ""
                               << "";
        QTest::newRow("lower case") << "put a b" << true << "a"
                                    << "b";
    }
    void requestsAreParsed() {
        QFETCH(QString, operation);
        QFETCH(bool, put);
        QFETCH(QString, local);
        QFETCH(QString, remote);
        const TransferRequest request = parseTransferRequest(operation);
        QCOMPARE(request.kind == TransferRequest::Kind::Put, put);
        QCOMPARE(request.localPath, local);
        QCOMPARE(request.remoteName, remote);
    }

    void badRequestsAreRefused_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("put alone") << "PUT";
        QTest::newRow("no remote name") << "PUT /opt/t/TWkForm.csv";
        QTest::newRow("trailing space") << "PUT /opt/t/TWkForm.csv ";
        QTest::newRow("get") << "GET a b";
        QTest::newRow("close with words") << "CLOSE now";
        QTest::newRow("empty") << "";
    }
    void badRequestsAreRefused() {
        QFETCH(QString, operation);
        QVERIFY_THROWS_EXCEPTION(TransferError, parseTransferRequest(operation));
    }

    void serverSettingsAreRead() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("campaign.ini"));
        writeFile(ini, "[Server]\nHost=ftp.example.org\nPort=2121\nUser=tintwork\n"
                       "Password=se,cr=et\nCAFile=certs/ca.pem\n");
        const ServerSettings server = readServerSettings(ini);
        QCOMPARE(server.host, QStringLiteral("ftp.example.org"));
        QCOMPARE(server.port, 2121);
        QCOMPARE(server.user, QStringLiteral("tintwork"));
        QCOMPARE(server.password, QStringLiteral("se,cr=et"));
        QCOMPARE(server.caFile, dir.filePath(QStringLiteral("certs/ca.pem")));
        QCOMPARE(server.connectTimeout, 20);
        QCOMPARE(server.responseTimeout, 20);
    }

    void unusableServerSettingsAreRefused_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("says");
        QTest::newRow("no file") << QByteArray() << "is missing";
        QTest::newRow("no host") << QByteArray("[Server]\nPort=21\n") << "no usable Host";
        QTest::newRow("credentials in the host")
            << QByteArray("[Server]\nHost=me:pw@example.org\n") << "no usable Host";
        QTest::newRow("bad port") << QByteArray("[Server]\nHost=a.example\nPort=70000\n") << "Port";
        QTest::newRow("bad time-out")
            << QByteArray("[Server]\nHost=a.example\nResponseTimeout=soon\n") << "ResponseTimeout";
    }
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

    // The shipped settings point at no real host and keep the account's password
    // out of the code: it is in the settings file only.
    void shippedSettingsNameAnUnresolvableHost() {
        const QString ini = qEnvironmentVariable("TW_SOURCE_DIR") + "/resources/campaign.ini";
        const ServerSettings server = readServerSettings(ini);
        QVERIFY2(server.host.endsWith(QStringLiteral(".invalid")), qPrintable(server.host));
        QCOMPARE(server.port, 21);
        QCOMPARE(server.user, QStringLiteral("tintwork"));
        QVERIFY(!server.password.isEmpty());
    }

private:
    static void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

QTEST_GUILESS_MAIN(TestEntryRecord)
#include "test_entry_record.moc"
