#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tintwork::test {

// The FTP server of ftp_server.py (pyftpdlib, run by Debian's python3) on
// 127.0.0.1 at a free port, with a home folder of its own; stopped with this object.
// Its pyftpdlib modes require TLS, with a certificate that a client trusts through
// caFile(), unless told to speak plain FTP.
class FtpTestServer {
public:
    struct Options {
        // ftp, slow, stor-silent, closed-data, stall, auth-silent, refuse-auth-silent
        QString mode = QStringLiteral("ftp");
        QString password{};
        bool tls = true;    // false: plain FTP, as a server that offers no TLS
        double delay = 0.5; // slow: seconds before every reply
    };

    explicit FtpTestServer(QString scriptPath) : script_(std::move(scriptPath)) {}
    ~FtpTestServer() { stop(); }
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // The script beside this header, found through the source folder.
    static QString defaultScript(const QString& sourceDir) {
        return sourceDir + QStringLiteral("/tests/campaign/ftp_server.py");
    }

    // Starts the server and waits until it listens. On failure, problem says why.
    bool start(const Options& options, QString* problem) {
        QStringList args = {script_,
                            QStringLiteral("--mode"),
                            options.mode,
                            QStringLiteral("--home"),
                            home_.path(),
                            QStringLiteral("--password"),
                            options.password,
                            QStringLiteral("--delay"),
                            QString::number(options.delay),
                            QStringLiteral("--commands"),
                            commandLog()};
        tls_ = options.tls;
        if (tls_)
            args << QStringLiteral("--tls-dir") << tlsFolder().path();
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral("/usr/bin/python3"), args);
        if (!process_.waitForStarted(5000)) {
            *problem = QStringLiteral("python3 did not start: ") + process_.errorString();
            return false;
        }
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        const QByteArray line = process_.readLine().trimmed();
        if (!line.startsWith("PORT ")) {
            *problem = QStringLiteral("the server did not start: ") +
                       QString::fromUtf8(line + process_.readAllStandardError());
            return false;
        }
        port_ = line.mid(5).toInt();
        return port_ > 0;
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    // The text after "<key> " of the next line the server prints with that key,
    // waiting for it while handling events; empty if none comes within the time.
    QByteArray announced(const QByteArray& key, int timeoutMs = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith(key + ' '))
                    return line.mid(key.size() + 1);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process_.waitForReadyRead(20);
        }
        return QByteArray();
    }
    // Waits until a silent mode announces that the client has reached its wait
    // ("auth", "stor").
    bool waitForPhase(const QByteArray& name) { return announced("PHASE") == name; }

    int port() const { return port_; }
    // The server's certificate, to trust as the CAFile; empty for plain FTP.
    QString caFile() const {
        return tls_ ? tlsFolder().filePath(QStringLiteral("cert.pem")) : QString();
    }
    QString home() const { return home_.path(); }
    QByteArray file(const QString& name) const {
        QFile f(QDir(home_.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList files() const { return QDir(home_.path()).entryList(QDir::Files); }
    // The command lines the server received, one a line.
    QByteArray commands() const {
        QFile f(commandLog());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    // One certificate for every server of the process: openssl runs once.
    static const QTemporaryDir& tlsFolder() {
        static const QTemporaryDir folder;
        return folder;
    }
    QString commandLog() const { return log_.filePath(QStringLiteral("commands.log")); }

    QString script_;
    QProcess process_;
    QTemporaryDir home_;
    QTemporaryDir log_; // apart from the home, so that it is no file of the account
    int port_ = 0;
    bool tls_ = true;
};

} // namespace tintwork::test
