// The upload of the entry record against a real FTP server (pyftpdlib on
// 127.0.0.1, with TLS unless a test says otherwise): the states in the status
// bar, the message boxes, time-outs, a second Submit during a transfer, and a
// server without TLS, which gets nothing.
#include "EntryFormFixture.h"
#include "FtpTestServer.h"
#include "campaign/SubForm.h"
#include "settings/Settings.h"
#include "support/FakePlatform.h"
#include "support/GameFixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tintwork;

namespace {

const QString kPassword = QStringLiteral("pw-for-tests-7");
const QString kRemoteName = QStringLiteral("123-123-123-123.csv");
const QList<int> kOrderlyStates = {1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 10};

// A port on 127.0.0.1 on which nothing listens.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace

class TestUpload : public QObject, test::EntryFormFixture {
    Q_OBJECT
    std::unique_ptr<test::FtpTestServer> server;
    QList<int> states;
    bool trustServer = true; // the settings name the server's certificate as the CAFile

    void submit() {
        QTest::mouseClick(form().findChild<QPushButton*>(QStringLiteral("CmdSubmit")),
                          Qt::LeftButton);
    }
    bool startServer(test::FtpTestServer::Options options) {
        server = std::make_unique<test::FtpTestServer>(
            test::FtpTestServer::defaultScript(qEnvironmentVariable("TW_SOURCE_DIR")));
        QString problem;
        if (!server->start(options, &problem))
            qWarning("%s", qPrintable(problem));
        return problem.isEmpty();
    }
    void writeSettings(const QString& host, int port, const QString& password,
                       const QString& more = QString()) {
        QFile ini(state.programFile(QStringLiteral("campaign.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        const QString caFile = server && trustServer ? server->caFile() : QString();
        ini.write(QStringLiteral("[Server]\nHost=%1\nPort=%2\nUser=tintwork\nPassword=%3\n%4%5")
                      .arg(host)
                      .arg(port)
                      .arg(password, more,
                           caFile.isEmpty() ? QString() : QStringLiteral("CAFile=%1\n").arg(caFile))
                      .toUtf8());
    }
    test::FakeMessageBox::Shown onlyBox() {
        if (fake->messageBox.shown.size() != 1)
            qWarning("%lld boxes", qlonglong(fake->messageBox.shown.size()));
        return fake->messageBox.shown.value(0);
    }
    // The end of every failed upload: the form can be used again.
    void verifyFormUsable() {
        QVERIFY(!form().transfer().StillExecuting());
        QVERIFY(form().findChild<QPushButton*>(QStringLiteral("CmdSubmit"))->isEnabled());
        QVERIFY(form().isVisible());
    }

private slots:
    void init() {
        QVERIFY(openForm());
        text("TxtFullname")->setText(QStringLiteral("Ann Lee"));
        text("TxtEmailAccount")->setText(QStringLiteral("ann@example.org"));
        text("TxtCountry")->setText(QStringLiteral("Canada"));
        form().findChild<QComboBox*>(QStringLiteral("CmbAge"))->setCurrentIndex(2);
        form().findChild<QComboBox*>(QStringLiteral("CmbIncome"))->setCurrentIndex(0);
        text("TxtOccupation")->setText(QStringLiteral("Teacher"));
        states.clear();
        trustServer = true;
        connect(&form().transfer(), &LazyTransfer::StateChanged, this,
                [this](UploadState s) { states.append(int(s)); });
    }
    void cleanup() {
        closeForms();
        server.reset();
    }

    void uploadSendsTheRecordFile() {
        // A program folder with spaces in its path.
        state.programDir = dir->filePath(QStringLiteral("Program Files/Tint work"));
        QVERIFY(QDir().mkpath(state.programDir));
        QVERIFY(startServer({.password = kPassword}));
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword);
        submit();
        QCOMPARE(states, kOrderlyStates);
        QCOMPARE(form().statusText(), QStringLiteral("Connection terminated"));
        QVERIFY(fake->messageBox.shown.isEmpty());
        QVERIFY(!form().transfer().StillExecuting());
        QVERIFY(recordFile().startsWith("Gold,123-123-123-123,"));
        QCOMPARE(server->files(), QStringList{kRemoteName});
        QCOMPARE(server->file(kRemoteName), recordFile());
        // Encrypted from before the login, the data too, and to the end.
        const QByteArray commands = server->commands();
        QVERIFY2(commands.startsWith("AUTH TLS\n") && commands.contains("\nPROT P\n") &&
                     !commands.contains("CCC"),
                 commands.constData());
    }

    void refusedLoginShowsTheServersReply() {
        QVERIFY(startServer({.password = kPassword}));
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), QStringLiteral("not-it-42"));
        submit();
        const auto box = onlyBox();
        QCOMPARE(box.text, QStringLiteral("Error: 530 Authentication failed."));
        QCOMPARE(box.style, mb::Critical);
        QCOMPARE(box.title, QString()); // the program's own title
        QCOMPARE(states, QList<int>({1, 2, 3, 4, 11, 10}));
        QVERIFY(server->files().isEmpty());
        verifyFormUsable();
    }

    void closedPortShowsTheTransfersText() {
        const int port = closedPort();
        writeSettings(QStringLiteral("127.0.0.1"), port, kPassword);
        submit();
        const auto box = onlyBox();
        QCOMPARE(box.text,
                 QStringLiteral("Error: The server 127.0.0.1 refused the connection on port %1.")
                     .arg(port));
        QCOMPARE(states, QList<int>({1, 2, 3, 11}));
        QCOMPARE(form().statusText(), QStringLiteral("Host is connecting"));
        verifyFormUsable();
    }

    void unknownHostStopsAtTheLookup() {
        writeSettings(QStringLiteral("campaign.tintwork.invalid"), 21, kPassword,
                      QStringLiteral("ConnectTimeout=5\n"));
        submit();
        QCOMPARE(onlyBox().text,
                 QStringLiteral("Error: The host \"campaign.tintwork.invalid\" was not found."));
        QCOMPARE(states, QList<int>({1, 11}));
        verifyFormUsable();
    }

    void silentServerTimesOut() {
        QVERIFY(startServer({.mode = QStringLiteral("stall"), .password = kPassword}));
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword,
                      QStringLiteral("ConnectTimeout=2\nResponseTimeout=2\n"));
        submit();
        // The settings' 2 s time-out ended it, as the box says, not the default of 20 s.
        QCOMPARE(onlyBox().text, QStringLiteral("Error: The server gave no answer in 2 s."));
        QCOMPARE(states.mid(0, 5), QList<int>({1, 2, 3, 4, 11}));
        verifyFormUsable();
    }

    // A refused data connection names the port the server gave for the data, not
    // the port of the commands: this server names a data port where nothing listens.
    void refusedDataConnectionNamesTheDataPort() {
        QVERIFY(startServer({.mode = QStringLiteral("closed-data"), .password = kPassword}));
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword);
        submit();
        const QString text = onlyBox().text;
        const QString dataPort = QString::fromUtf8(server->announced("DATAPORT"));
        QVERIFY2(!dataPort.isEmpty(), "the server named no data port");
        QCOMPARE(text, QStringLiteral("Error: The server 127.0.0.1 refused the data connection on "
                                      "port %1.")
                           .arg(dataPort));
        verifyFormUsable();
    }

    // While libcurl waits by itself (in the TLS handshake after AUTH, or for the
    // reply to the stored file), unloading the form returns at once and the
    // connection is dropped; the transfer's time-out (600 s here) plays no part.
    void unloadingDuringAStuckPhaseReturnsAtOnce_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("phase");
        QTest::newRow("TLS handshake after AUTH") << "auth-silent" << QByteArray("auth");
        QTest::newRow("reply to the stored file") << "stor-silent" << QByteArray("stor");
    }
    void unloadingDuringAStuckPhaseReturnsAtOnce() {
        QFETCH(QString, mode);
        QFETCH(QByteArray, phase);
        QVERIFY(startServer({.mode = mode, .password = kPassword}));
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword,
                      // Longer than ctest lets this test run: a wait that did not
                      // end with the form fails the test.
                      QStringLiteral("ConnectTimeout=600\nResponseTimeout=600\n"));
        bool reached = false;
        QElapsedTimer clock;
        QTimer::singleShot(0, this, [&] {
            reached = server->waitForPhase(phase);
            clock.start();
            forms->unloadEntryForm();
        });
        submit(); // returns when the unload has ended the wait
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(reached);
        QVERIFY(!forms->entryForm());
        QVERIFY(fake->messageBox.shown.isEmpty());
        const qint64 waited = clock.elapsed();
        qInfo("from the unload to the form's end: %lld ms", qlonglong(waited));
    }

    // A Submit while the first upload runs rewrites the record file and is
    // refused by the busy transfer; the first upload ends as usual. Meanwhile the
    // status bar says "Uploading file..." between the states.
    void secondSubmitDuringAnUpload() {
        QVERIFY(startServer({.mode = QStringLiteral("slow"), .password = kPassword, .delay = 0.1}));
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword);
        QStringList seen;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] {
            if (seen.isEmpty() || seen.last() != form().statusText())
                seen.append(form().statusText());
        });
        sampler.start(20);
        bool again = false;
        connect(&form().transfer(), &LazyTransfer::StateChanged, this, [&](UploadState s) {
            if (s == UploadState::Connected && !again) {
                again = true;
                QTimer::singleShot(0, this, [this] {
                    text("TxtOccupation")->setText(QStringLiteral("Baker"));
                    submit();
                });
            }
        });
        submit();
        sampler.stop();

        QVERIFY(again);
        const auto box = onlyBox();
        QCOMPARE(box.text, QStringLiteral("Still executing last request"));
        QCOMPARE(box.title, QStringLiteral("Upload file"));
        QCOMPARE(box.style, mb::Critical);
        QVERIFY(recordFile().endsWith(",\"Baker\"\r\n"));
        QVERIFY(server->file(kRemoteName).endsWith(",\"Teacher\"\r\n"));
        QCOMPARE(states, kOrderlyStates);
        QCOMPARE(form().statusText(), QStringLiteral("Connection terminated"));
        // "Uploading file..." comes back between the states, which stay readable.
        const QStringList stateTexts = {QStringLiteral("Host is connected"),
                                        QStringLiteral("Request to submit file"),
                                        QStringLiteral("Aknowledgement from host")};
        QVERIFY2(seen.contains(QStringLiteral("Uploading file...")) &&
                     std::any_of(stateTexts.begin(), stateTexts.end(),
                                 [&](const QString& t) { return seen.contains(t); }),
                 qPrintable(seen.join('|')));
    }

    // Cancel hides the form at once; the upload goes on and its states keep
    // coming to the hidden form.
    void cancelDuringAnUploadHidesTheForm() {
        QVERIFY(
            startServer({.mode = QStringLiteral("slow"), .password = kPassword, .delay = 0.05}));
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword);
        bool hidden = false;
        connect(&form().transfer(), &LazyTransfer::StateChanged, this, [&](UploadState s) {
            if (s == UploadState::Connected)
                QTimer::singleShot(0, this, [&] {
                    QTest::mouseClick(form().findChild<QPushButton*>(QStringLiteral("CmdCancel")),
                                      Qt::LeftButton);
                    hidden = !form().isVisible();
                });
        });
        submit();
        QVERIFY(hidden);
        QVERIFY(!form().isVisible());
        QCOMPARE(states, kOrderlyStates);
        QCOMPARE(form().statusText(), QStringLiteral("Connection terminated"));
        QCOMPARE(server->file(kRemoteName), recordFile());
    }

    // The close box during an upload unloads the form; the transfer stops with it.
    void closeBoxDuringAnUploadStopsIt() {
        QVERIFY(startServer({.mode = QStringLiteral("slow"), .password = kPassword, .delay = 0.2}));
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword);
        connect(&form().transfer(), &LazyTransfer::StateChanged, this, [this](UploadState s) {
            if (s == UploadState::Connected)
                QTimer::singleShot(0, &form(), &QWidget::close);
        });
        submit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!forms->entryForm());
        // The form's transfer has ended with it, before storing anything.
        QVERIFY(fake->messageBox.shown.isEmpty());
        QVERIFY(server->files().isEmpty());
    }

    // A CAFile named relative to campaign.ini, as shipped beside the program.
    void caFileBesideTheSettings() {
        QVERIFY(startServer({.password = kPassword}));
        QVERIFY(
            QFile::copy(server->caFile(), state.programFile(QStringLiteral("campaign-ca.pem"))));
        trustServer = false;
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword,
                      QStringLiteral("CAFile=campaign-ca.pem\n"));
        submit();
        QVERIFY2(fake->messageBox.shown.isEmpty(),
                 qPrintable(fake->messageBox.shown.value(0).text));
        QCOMPARE(states, kOrderlyStates);
        QCOMPARE(server->file(kRemoteName), recordFile());
    }

    // Without a CAFile the system's certificates are the judges, and they do not
    // know the test server's.
    void untrustedCertificateIsRefused() {
        QVERIFY(startServer({.password = kPassword}));
        trustServer = false;
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword);
        submit();
        QCOMPARE(onlyBox().text, QStringLiteral("Error: The server's certificate is not trusted."));
        QVERIFY(server->files().isEmpty());
        QVERIFY2(!server->commands().contains("PASS"), server->commands().constData());
        verifyFormUsable();
    }

    // A server that offers no TLS (an impostor on the player's network, say)
    // never sees the account or the record, with or without a CAFile, and the
    // player is told why.
    void serverWithoutTlsGetsNothing_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("more");
        QTest::newRow("plain FTP, the system's certificates") << "ftp"
                                                              << "";
        QTest::newRow("plain FTP, a CAFile") << "ftp"
                                             << "CAFile=/etc/ssl/certs/ca-certificates.crt\n";
        QTest::newRow("AUTH refused, then silence") << "refuse-auth-silent"
                                                    << "";
    }
    void serverWithoutTlsGetsNothing() {
        QFETCH(QString, mode);
        QFETCH(QString, more);
        QVERIFY(startServer({.mode = mode, .password = kPassword, .tls = false}));
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword,
                      more + QStringLiteral("ConnectTimeout=5\nResponseTimeout=5\n"));
        submit();
        QCOMPARE(onlyBox().text, QStringLiteral("Error: The server does not offer a secure "
                                                "connection, so nothing was sent."));
        const QByteArray commands = server->commands();
        QVERIFY2(commands.startsWith("AUTH") && !commands.contains("USER") &&
                     !commands.contains("PASS") && !commands.contains("STOR") &&
                     !commands.contains(kPassword.toUtf8()),
                 commands.constData());
        QVERIFY(server->files().isEmpty());
        verifyFormUsable();
    }

    // A code of another shape never reaches the server: the upload stops before
    // any connection is made.
    void installationCodeWithControlCharactersIsRefused_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("trailing line feed") << "123-123-123-123\n";
        QTest::newRow("CR LF and a command") << "123-123-123-123\r\nDELE x";
        QTest::newRow("tab") << "123-123-123-123\t";
    }
    void installationCodeWithControlCharactersIsRefused() {
        QFETCH(QString, code);
        {
            HiveSession session(*state.hive, HiveSession::Write);
            session.setValue(kProductKey, QString(), {REG_SZ, code.toLatin1() + '\0'});
            session.commit();
        }
        QCOMPARE(state.settings->ReadInstallationCode(), code);
        QVERIFY(startServer({.password = kPassword}));
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword);
        submit();
        const auto box = onlyBox();
        QCOMPARE(box.title, QStringLiteral("Upload file"));
        QVERIFY2(box.text.contains(QStringLiteral("installation code")), qPrintable(box.text));
        QVERIFY(states.isEmpty());
        QVERIFY(server->commands().isEmpty());
        verifyFormUsable();
    }

    // Unloading the form (as the program's close does) ends the wait at once,
    // without a message: for a server that stays silent, and for a slow one
    // that has the file and takes its time over the goodbye. The figure printed
    // is how long the form's end then waits for the connection to go.
    void unloadingTheFormEndsTheWait_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("unloadAt");
        QTest::addColumn<QList<int>>("seen");
        QTest::addColumn<bool>("stored");
        QTest::newRow("silent server")
            << "stall" << int(UploadState::Connected) << QList<int>({1, 2, 3, 4}) << false;
        QTest::newRow("slow server, file stored")
            << "slow" << int(UploadState::Disconnecting)
            << QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 12, 9}) << true;
    }
    void unloadingTheFormEndsTheWait() {
        QFETCH(QString, mode);
        QFETCH(int, unloadAt);
        QFETCH(QList<int>, seen);
        QFETCH(bool, stored);
        QVERIFY(startServer({.mode = mode, .password = kPassword, .delay = 0.4}));
        writeSettings(QStringLiteral("127.0.0.1"), server->port(), kPassword,
                      QStringLiteral("ResponseTimeout=120\n"));
        connect(&form().transfer(), &LazyTransfer::StateChanged, this,
                [this, unloadAt](UploadState s) {
                    if (int(s) == unloadAt)
                        QTimer::singleShot(0, this, [this] { forms->unloadEntryForm(); });
                });
        submit();
        QVERIFY(!forms->entryForm());
        QCOMPARE(states, seen);
        QVERIFY(fake->messageBox.shown.isEmpty());
        QElapsedTimer gone;
        gone.start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qInfo("the unloaded form's connection went in %lld ms", qlonglong(gone.elapsed()));
        QCOMPARE(server->files().isEmpty(), !stored);
    }
};

QTEST_MAIN(TestUpload)
#include "test_upload.moc"
