// What the upload tells the player: the entry form's status texts on each state
// report of the transfer, and the transfer's description of a failure, with the
// password starred. Plain functions, no windows, no network.
#include "campaign/UploadTexts.h"

#include <QtTest>

using namespace tintwork;

// Registers std::optional<QString> and UploadFailure with Qt's meta-type system so
// QTest::addColumn and QFETCH can carry them as table columns.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(tintwork::UploadFailure)

class TestUploadTexts : public QObject {
    Q_OBJECT

private slots:
    // The transfer's state reports, by the numbers it has always used, as the
    // entry form's status bar shows them, and the CLOSE sent once the server has
    // acknowledged.
    void uploadStatusTable_data() {
        // state is the raw integer later cast to UploadState, so the table checks the mapping
        // number by number, including 13, which has no row of its own meaning.
        QTest::addColumn<int>("state");
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("tellError");
        // An empty optional means the status bar keeps its text, while an optional holding an
        // empty string, as for state 0, clears it; the two cases are distinct and the table relies
        // on telling them apart.
        const std::optional<QString> keep;
        const auto text = [](const char* t) {
            return std::optional<QString>(QString::fromLatin1(t));
        };
        QTest::newRow("0 none") << 0 << std::optional<QString>(QString()) << false << false;
        QTest::newRow("1") << 1 << text("Searching host") << false << false;
        QTest::newRow("2") << 2 << text("Host found") << false << false;
        QTest::newRow("3") << 3 << text("Host is connecting") << false << false;
        QTest::newRow("4") << 4 << text("Host is connected") << false << false;
        QTest::newRow("5") << 5 << text("Request to submit file") << false << false;
        QTest::newRow("6") << 6 << text("File submitted") << false << false;
        QTest::newRow("7 receiving: no change") << 7 << keep << false << false;
        // Only state 8 sets close, so the CLOSE goes out after the acknowledgement and after no
        // other report.
        QTest::newRow("8 acknowledged: CLOSE")
            << 8 << text("Aknowledgement from host") << true << false;
        QTest::newRow("9 disconnecting: no change") << 9 << keep << false << false;
        QTest::newRow("10") << 10 << text("Connection terminated") << false << false;
        // Only state 11 sets tellError, and its status stays unchanged, so the error reaches the
        // player through a message box, not the status bar.
        QTest::newRow("11 error: a message box") << 11 << keep << false << true;
        QTest::newRow("12 complete: no change") << 12 << keep << false << false;
        // 13 checks the fallback: a number with no listed state yields no status, no CLOSE and no
        // error.
        QTest::newRow("unknown") << 13 << keep << false << false;
    }
    void uploadStatusTable() {
        QFETCH(int, state);
        // The int is cast straight to UploadState, so uploadStep must cope with numbers outside
        // its named states, as the unknown row requires.
        const UploadStep step = uploadStep(UploadState(state));
        // std::optional's == compares emptiness as well as the text, so a keep row and a row with
        // an empty string cannot pass for each other.
        QTEST(step.status, "status");
        QTEST(step.close, "close");
        QTEST(step.tellError, "tellError");
    }

    // The server's reply is passed through whole behind the "Error: " prefix, not parsed or
    // shortened.
    void uploadErrorNamesTheResponse() {
        QCOMPARE(uploadErrorText(QStringLiteral("530 Login incorrect.")),
                 QStringLiteral("Error: 530 Login incorrect."));
    }
    // A failure as the player reads it: the server's own refusal where it sent
    // one, else a sentence naming what failed.
    void failureTexts_data() {
        // lastReply, connected and dataPort decide whether the server is quoted and, if not, which
        // sentence is built; failureTexts fills the remaining fields with fixed values.
        QTest::addColumn<UploadFailure>("failure");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("dataPort");
        QTest::addColumn<QString>("text");
        using F = UploadFailure;
        // A refusal that comes with a complete reply gets that reply as its whole text, with no
        // prefix.
        QTest::newRow("refused login")
            << F::LoginRefused << "530 Login incorrect." << true << 0 << "530 Login incorrect.";
        QTest::newRow("refused store")
            << F::StoreRefused << "553 Not allowed." << true << 0 << "553 Not allowed.";
        // ConnectionLost quotes this reply but not the replies in the lost-after-data and
        // lost-while-reading rows below, so whether a reply is quoted depends on the reply itself,
        // not only on the failure kind.
        QTest::newRow("server gone after a refusal")
            << F::ConnectionLost << "421 Too many users." << true << 0 << "421 Too many users.";
        // Before a connection there is no reply to quote; the host name comes from ServerSettings
        // and is set in quotes.
        QTest::newRow("unknown host")
            << F::HostNotFound << "" << false << 0 << "The host \"ftp.example.org\" was not found.";
        // Refusal before connecting names server.port, 2121; the next row, connected and with
        // dataPort 50000, names the data connection and that port instead.
        QTest::newRow("refused connection")
            << F::ConnectionRefused << "" << false << 0
            << "The server ftp.example.org refused the connection on port 2121.";
        QTest::newRow("refused data connection")
            << F::ConnectionRefused << "227 Entering Passive Mode (127,0,0,1,195,80)." << true
            << 50000 << "The server ftp.example.org refused the data connection on port 50000.";
        // TimedOut picks its number by connected: 5 s is connectTimeout before the greeting, 7 s
        // is responseTimeout after it.
        QTest::newRow("no greeting")
            << F::TimedOut << "" << false << 0 << "The server gave no answer in 5 s.";
        QTest::newRow("silent after greeting")
            << F::TimedOut << "220 Hello." << true << 0 << "The server gave no answer in 7 s.";
        QTest::newRow("lost after data") << F::ConnectionLost << "150 Ok to send." << true << 0
                                         << "The connection to the server was lost.";
        QTest::newRow("lost while reading") << F::ConnectionLost << "220 Hello." << true << 0
                                            << "The connection to the server was lost.";
        // The TLS failures give fixed sentences; the replies in these rows do not appear in the
        // text.
        QTest::newRow("no TLS") << F::TlsRequired << "500 AUTH not understood." << true << 0
                                << "The server does not offer a secure connection, so nothing "
                                   "was sent.";
        QTest::newRow("untrusted certificate") << F::UntrustedCertificate << "234 Go." << true << 0
                                               << "The server's certificate is not trusted.";
        QTest::newRow("unreadable CA file") << F::CaFileUnreadable << "" << false << 0
                                            << "The certificates of the CAFile cannot be read.";
        QTest::newRow("TLS set-up") << F::TlsSetupFailed << "234 Go." << true << 0
                                    << "The encrypted connection could not be set up.";
        // A refusal kind with no reply falls back to a sentence naming the step that was refused.
        QTest::newRow("login without a reply")
            << F::LoginRefused << "" << true << 0 << "The server refused the login.";
        QTest::newRow("store without a reply")
            << F::StoreRefused << "" << true << 0 << "The server refused to store the file.";
        // A code followed by a hyphen marks a reply with more lines still to come, so it is not
        // quoted and the text is the same as with no reply at all.
        QTest::newRow("an unfinished reply is no refusal")
            << F::LoginRefused << "530-Login" << true << 0 << "The server refused the login.";
        // Other puts otherReason after "The upload failed: " and adds the full stop itself.
        QTest::newRow("other, in libcurl's words")
            << F::Other << "" << false << 0 << "The upload failed: Out of memory.";
    }
    void failureTexts() {
        QFETCH(UploadFailure, failure);
        QFETCH(QString, reply);
        QFETCH(bool, connected);
        QFETCH(int, dataPort);
        // Each setting has its own distinct value (port 2121, timeouts 5 and 7), so the expected
        // texts show which setting each sentence read.
        ServerSettings server;
        server.host = QStringLiteral("ftp.example.org");
        server.port = 2121;
        server.connectTimeout = 5;
        server.responseTimeout = 7;
        // otherReason is the same in every row, yet only the Other row's text contains it.
        QTEST(failureDescription({.failure = failure,
                                  .lastReply = reply,
                                  .connected = connected,
                                  .server = &server,
                                  .dataPort = dataPort,
                                  .otherReason = QStringLiteral("Out of memory")}),
              "text");
    }

    // The password becomes a fixed eight stars whatever its length, so the starred text does not
    // give its length away.
    void passwordIsMaskedAsAWholeWord_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("masked");
        QTest::newRow("whole word") << "530 Bad password pw-7 for tintwork."
                                    << "pw-7"
                                    << "530 Bad password ******** for tintwork.";
        // "e" occurs only inside words here, so nothing is masked; a plain substring replacement
        // would star letters of the server's text.
        QTest::newRow("inside words stays") << "530 Please sign in again."
                                            << "e"
                                            << "530 Please sign in again.";
        // A text that is the password alone is masked, so the start and end of the text count as
        // word boundaries.
        QTest::newRow("at the ends") << "s3cret99"
                                     << "s3cret99"
                                     << "********";
        // The dot and star in the password match only themselves, not as pattern characters.
        QTest::newRow("regex characters") << "530 a.b*c rejected"
                                          << "a.b*c"
                                          << "530 ******** rejected";
        // An empty password leaves the text untouched rather than inserting stars at empty
        // matches.
        QTest::newRow("no password") << "530 No."
                                     << ""
                                     << "530 No.";
    }
    void passwordIsMaskedAsAWholeWord() {
        QFETCH(QString, text);
        QFETCH(QString, password);
        QFETCH(QString, masked);
        QCOMPARE(maskPassword(text, password), masked);
    }
};

QTEST_GUILESS_MAIN(TestUploadTexts)
#include "test_upload_texts.moc"
