// The entry record, its file, its name on the server, and the transfer's
// requests, settings and what it makes of libcurl's results: plain classes, no
// windows.
// The store's value types first: on Windows libcurl's header brings the
// system's macros of the same names.
#include "settings/GameState.h"

#include "campaign/EntryRecord.h"
#include "campaign/TransferRequest.h"
#include "campaign/TransferSession.h"
#include "support/EntryInputsFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <curl/curl.h>
#include <sys/stat.h>

using namespace tintwork;

// Lets UploadFailure values sit in QTest data columns, as the libcurl mapping test needs.
Q_DECLARE_METATYPE(tintwork::UploadFailure)

namespace {

// Every test starts from the same sample entry, whose values give the expected line in the first
// test.
EntryInputs fixture() {
    return test::sampleEntry();
}

} // namespace

class TestEntryRecord : public QObject {
    Q_OBJECT

private slots:
    void recordHoldsTheSeventeenFieldsInOrder() {
        const EntryRecord record(fixture());
        QCOMPARE(record.fields().size(), EntryRecord::kFieldCount);
        // Fields are joined by commas with nothing around them; the computer name, user name, full
        // name, email, age, income and occupation are quoted, while the edition, code, dates,
        // numbers, FALSE, country and sex stand bare.
        QCOMPARE(record.line(),
                 QStringLiteral("Gold,042-007-913-500,\"DESKTOP-7\",\"ann\",3/14/26 9:26:53 AM,"
                                "1/2/26 3:04:05 AM,212,3725,25/25,FALSE,\"Ann Lee\","
                                "\"ann@example.org\",Canada,Female,\"26 to 40\","
                                "\"US$2,001 to US$3,000\",\"Teacher\""));
        // Position 13 is the sex field; Male is written as the word, just as Female appears in the
        // line above.
        EntryInputs male = fixture();
        male.sex = Sex::Male;
        QCOMPARE(EntryRecord(male).fields().at(13), QStringLiteral("Male"));
    }

    // Texts stay as typed; only what would break the line is quoted or doubled.
    void awkwardTextsStayOneField_data() {
        QTest::addColumn<int>("field"); // 0-based position in the record
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // A quote inside a quoted field is doubled, so the field still ends at the first single
        // quote followed by a comma.
        QTest::newRow("quote in a quoted field") << 10 << "Ann \"Nan\" Lee"
                                                 << "\"Ann \"\"Nan\"\" Lee\"";
        QTest::newRow("comma in a quoted field") << 10 << "Lee, Ann"
                                                 << "\"Lee, Ann\"";
        QTest::newRow("spaces kept") << 11 << "  ann@example.org "
                                     << "\"  ann@example.org \"";
        // Non-ASCII letters are written as they are, with no escaping; only the quoting rules
        // apply.
        QTest::newRow("non-ASCII name") << 10 << "Zoë Ångström-Łukasz 山田"
                                        << "\"Zoë Ångström-Łukasz 山田\"";
        QTest::newRow("comma in the country") << 12 << "Korea, Republic of"
                                              << "\"Korea, Republic of\"";
        QTest::newRow("quote in the country") << 12 << "Côte d\"Ivoire"
                                              << "\"Côte d\"\"Ivoire\"";
        // The country is quoted only when it holds a comma, a quote or a line break, so plain
        // spaces leave it bare; the full name, email and occupation are quoted always.
        QTest::newRow("country with spaces") << 12 << " Peru  "
                                             << " Peru  ";
        // A line break inside quotes stays part of the field, so the record still counts
        // kFieldCount fields.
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
        // Indexed by field position: only positions 3, 10, 11, 12 and 16 have a typed member, and
        // the data rows use only those, since the other entries are null.
        QString* targets[] = {nullptr,      nullptr,          nullptr,     &in.logonName, nullptr,
                              nullptr,      nullptr,          nullptr,     nullptr,       nullptr,
                              &in.fullName, &in.emailAccount, &in.country, nullptr,       nullptr,
                              nullptr,      &in.occupation};
        *targets[field] = typed;
        const EntryRecord record(in);
        QCOMPARE(record.fields().at(field), written);
        // Whatever the text holds, splitting the record must still give exactly kFieldCount
        // fields.
        QCOMPARE(record.fields().size(), EntryRecord::kFieldCount);
    }

    void fileHoldsOneLineEndingInCrLf() {
        QTemporaryDir dir;
        const QString path = dir.filePath(kRecordFileName);
        EntryInputs in = fixture();
        in.fullName = QStringLiteral("Zoë");
        // The second write must replace the first record, not add to it, so the file ends up
        // holding exactly one line.
        QCOMPARE(EntryRecord(fixture()).write(path), QString());
        QCOMPARE(EntryRecord(in).write(path), QString()); // truncates the first one
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file is the line encoded as UTF-8 followed by CR LF; the byte check below shows that
        // the name was stored as UTF-8 and not in a local code page.
        QCOMPARE(bytes, EntryRecord(in).line().toUtf8() + "\r\n");
        QCOMPARE(bytes.count('\n'), 1);
        QVERIFY(bytes.contains("\"Zo\xc3\xab\""));
    }

    void unwritableFileIsReported() {
        QTemporaryDir dir;
        // The missing/ folder is never created, so the file cannot be opened and write returns a
        // message instead of an empty string.
        const QString path = dir.filePath(QStringLiteral("missing/") + kRecordFileName);
        const QString problem = EntryRecord(fixture()).write(path);
        QVERIFY2(problem.contains(QStringLiteral("could not be saved")), qPrintable(problem));
        QVERIFY(problem.contains(QStringLiteral("TWkForm.csv")));
    }

#ifdef Q_OS_LINUX
    // The record's folder on a small file system that is full, or whose last free
    // bytes the record overruns half-way: the problem names the reason.
    void fullDiskIsReportedWithItsReason_data() {
        QTest::addColumn<int>("freeKiB");
        QTest::addColumn<int>("occupationBytes");
        QTest::newRow("no space at all") << 0 << 100;
        // 8 KiB left against a 40000-letter occupation: the write starts, then runs out of space
        // part-way through the record.
        QTest::newRow("space runs out half-way") << 8 << 40000;
    }
    void fullDiskIsReportedWithItsReason() {
        QFETCH(int, freeKiB);
        QFETCH(int, occupationBytes);
        QTemporaryDir dir;
        // A tmpfs in a private mount namespace, filled up but for freeKiB.
        const QString script =
            QStringLiteral("mount -t tmpfs -o size=128k tmpfs \"$1\" || exit 77; "
                           "dd if=/dev/zero of=\"$1/filler\" bs=1k 2>/dev/null; "
                           "truncate -s -\"$3\"k \"$1/filler\" && \"$2\" \"$1\" \"$4\"");
        // unshare -Urm gives the script its own user and mount namespaces, where it may mount
        // without privileges; it mounts a 128 KiB tmpfs on the temporary folder, fills it with dd
        // until no space is left, frees freeKiB with truncate, then runs the probe on that folder,
        // exiting with 77 if the mount fails.
        QProcess run;
        // The arguments after the second "sh" become $1 to $4: the folder, the probe's path, the
        // free KiB and the occupation length.
        run.start(QStringLiteral("unshare"),
                  {"-Urm", "sh", "-c", script, "sh", dir.path(),
                   QCoreApplication::applicationDirPath() + QStringLiteral("/tw_record_probe"),
                   QString::number(freeKiB), QString::number(occupationBytes)});
        QVERIFY(run.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed();
        // The probe exits 0 whether or not it saved, so a non-zero status comes from the script
        // itself, such as 77 when no tmpfs could be mounted.
        QVERIFY2(run.exitCode() == 0,
                 qPrintable(QStringLiteral("no small file system could be mounted: ") +
                            QString::fromLocal8Bit(run.readAllStandardError())));
        // The problem ends with the system's reason text, so a full disk reads as "No space left
        // on device." rather than as a bare failure.
        QVERIFY2(out.contains(QStringLiteral("could not be saved")) &&
                     out.endsWith(QStringLiteral(": No space left on device.")),
                 qPrintable(out));
    }
#endif

    void recordPathHasOneSeparator_data() {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("path");
        // programFile joins the folder and the name with exactly one separator: a trailing slash
        // is not doubled, and a bare root keeps its single one.
        QTest::newRow("plain") << "/opt/tintwork"
                               << "/opt/tintwork/TWkForm.csv";
        QTest::newRow("ends in a slash") << "/opt/tintwork/"
                                         << "/opt/tintwork/TWkForm.csv";
        QTest::newRow("root") << "/"
                              << "/TWkForm.csv";
        // A drive root keeps its backslash as the only separator.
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
        // Only four groups of three ASCII digits joined by hyphens give a name, the code plus
        // ".csv"; anything else, surrounding whitespace included, gives an empty name.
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
        // Arabic-Indic digits are refused: only ASCII 0 to 9 count as digits of the code.
        QTest::newRow("other digits") << "٠٤٢-٠٠٧-٩١٣-٥٠٠"
                                      << "";
        // Control characters would reach the server inside the STOR command.
        QTest::newRow("trailing line feed") << "042-007-913-500\n"
                                            << "";
        QTest::newRow("trailing CR LF") << "042-007-913-500\r\n"
                                        << "";
        QTest::newRow("leading line feed") << "\n042-007-913-500"
                                           << "";
        QTest::newRow("line feed between codes") << "042-007-913-500\n042-007-913-501"
                                                 << "";
        QTest::newRow("tab") << "042-007-913-500\t"
                             << "";
        // QChar(0) is appended separately, since a string literal would end at the NUL.
        QTest::newRow("NUL") << QString("042-007-913-500") + QChar(0) << "";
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
        // A PUT is the word, the local path and the remote name; the remote name is the last
        // space-separated word, and everything between them is the local path, double spaces
        // included.
        QTest::newRow("put") << "PUT /opt/t/TWkForm.csv 1-2.csv" << true << "/opt/t/TWkForm.csv"
                             << "1-2.csv";
        QTest::newRow("spaces in the local path")
            << "PUT /home/a b/My  Games/TWkForm.csv 042-007-913-500.csv" << true
            << "/home/a b/My  Games/TWkForm.csv"
            << "042-007-913-500.csv";
        QTest::newRow("close") << "CLOSE" << false << ""
                               << "";
        // The operation word is matched regardless of case.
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
        // A trailing space leaves an empty remote name, which is refused just as a missing one is.
        QTest::newRow("trailing space") << "PUT /opt/t/TWkForm.csv ";
        QTest::newRow("get") << "GET a b";
        QTest::newRow("close with words") << "CLOSE now";
        QTest::newRow("empty") << "";
        // A CR LF or line feed anywhere makes the request invalid, so no second FTP command can
        // follow the first.
        QTest::newRow("a second command")
            << "PUT /opt/t/TWkForm.csv 042-007-913-500.csv\r\nDELE other.csv";
        QTest::newRow("line feed in the remote name") << "PUT /opt/t/TWkForm.csv a\nb.csv";
    }
    void badRequestsAreRefused() {
        QFETCH(QString, operation);
        // Refusal is by throwing TransferError, not by returning a request of some other kind.
        QVERIFY_THROWS_EXCEPTION(TransferError, parseTransferRequest(operation));
    }

    // libcurl's results as the kinds of failure the player is told of.
    void failureKindsOfLibcurlResults_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<UploadFailure>("failure");
        // Several libcurl codes fold into one kind: both certificate errors become
        // UntrustedCertificate, access and upload errors StoreRefused, and receive, partial-file
        // and PASV errors ConnectionLost.
        QTest::newRow("unknown host")
            << int(CURLE_COULDNT_RESOLVE_HOST) << UploadFailure::HostNotFound;
        QTest::newRow("refused") << int(CURLE_COULDNT_CONNECT) << UploadFailure::ConnectionRefused;
        QTest::newRow("timed out") << int(CURLE_OPERATION_TIMEDOUT) << UploadFailure::TimedOut;
        QTest::newRow("no TLS") << int(CURLE_USE_SSL_FAILED) << UploadFailure::TlsRequired;
        QTest::newRow("peer") << int(CURLE_PEER_FAILED_VERIFICATION)
                              << UploadFailure::UntrustedCertificate;
        QTest::newRow("issuer") << int(CURLE_SSL_ISSUER_ERROR)
                                << UploadFailure::UntrustedCertificate;
        QTest::newRow("CA file") << int(CURLE_SSL_CACERT_BADFILE)
                                 << UploadFailure::CaFileUnreadable;
        QTest::newRow("handshake") << int(CURLE_SSL_CONNECT_ERROR) << UploadFailure::TlsSetupFailed;
        QTest::newRow("login") << int(CURLE_LOGIN_DENIED) << UploadFailure::LoginRefused;
        QTest::newRow("access") << int(CURLE_REMOTE_ACCESS_DENIED) << UploadFailure::StoreRefused;
        QTest::newRow("upload") << int(CURLE_UPLOAD_FAILED) << UploadFailure::StoreRefused;
        QTest::newRow("receive") << int(CURLE_RECV_ERROR) << UploadFailure::ConnectionLost;
        QTest::newRow("partial") << int(CURLE_PARTIAL_FILE) << UploadFailure::ConnectionLost;
        QTest::newRow("PASV reply")
            << int(CURLE_FTP_WEIRD_PASV_REPLY) << UploadFailure::ConnectionLost;
        // A code with no kind of its own, such as running out of memory, is reported as Other.
        QTest::newRow("out of memory") << int(CURLE_OUT_OF_MEMORY) << UploadFailure::Other;
    }
    void failureKindsOfLibcurlResults() {
        QFETCH(int, code);
        QTEST(uploadFailureOf(CURLcode(code)), "failure");
    }

    // Whatever stands at the record's name is replaced by a new regular file;
    // a link is not followed, a FIFO not opened.
    void recordReplacesWhatStandsAtItsName_data() {
        QTest::addColumn<QString>("standing");
        // An empty row name means nothing stands at the record's name before the write.
        QTest::newRow("nothing") << "";
        QTest::newRow("an old record") << "file";
#ifdef Q_OS_UNIX // what a Windows folder does not hold
        QTest::newRow("a link to another file") << "link";
        QTest::newRow("a dangling link") << "dangling";
        QTest::newRow("a FIFO") << "fifo";
#endif
    }
    void recordReplacesWhatStandsAtItsName() {
        QFETCH(QString, standing);
        QTemporaryDir dir;
        const QString path = dir.filePath(kRecordFileName);
        const QString other = dir.filePath(QStringLiteral("precious.txt"));
        // A separate file that the link rows point at, to show that writing through the record's
        // name leaves it untouched.
        writeFile(other, "keep me");
        if (standing == QLatin1String("file"))
            writeFile(path, "old,record\r\n");
        else if (standing == QLatin1String("link"))
            QVERIFY(QFile::link(other, path));
        else if (standing == QLatin1String("dangling"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere.csv")), path));
#ifdef Q_OS_UNIX
        else if (standing == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif

        const EntryRecord record(fixture());
        // For the FIFO row, opening it for writing would block while it has no reader, so write
        // returning at all shows that the node was replaced rather than opened.
        QCOMPARE(record.write(path), QString());
        const QFileInfo written(path);
        // A regular file and no symlink: an existing link was replaced, not followed.
        QVERIFY(written.isFile() && !written.isSymLink());
        QCOMPARE(readFile(path), record.fileBytes());
        QCOMPARE(readFile(other), QByteArray("keep me"));
        // Writing through the dangling link must not have created that link's target.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nowhere.csv"))));
        // Personal data: for the player's eyes only (on Windows, the profile's
        // folder keeps it so); no temporary file left.
#ifdef Q_OS_UNIX
        QCOMPARE(written.permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
#endif
        // Exactly two files remain, the record and precious.txt, so no temporary or hidden file is
        // left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    }

private:
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        // A missing or unreadable file reads as empty, which then fails the comparisons that use
        // it.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        // QVERIFY here only returns from this helper on failure; the failure is recorded, but the
        // calling test carries on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

// Runs with a QCoreApplication only, since these are plain classes with no windows.
QTEST_GUILESS_MAIN(TestEntryRecord)
#include "test_entry_record.moc"
