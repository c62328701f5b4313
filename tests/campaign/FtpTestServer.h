#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tintwork::test {

// The FTP server of ftp_server.py (pyftpdlib, run by Debian's python3) on
// 127.0.0.1 at a free port, with a home folder of its own; stopped with this object.
class FtpTestServer {
public:
    struct Options {
        QString mode = QStringLiteral("plain"); // plain, tls, slow, stall
        QString password{};
        QString certFile{}; // tls
        QString keyFile{};
        bool requireTls = false;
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
        if (!options.certFile.isEmpty())
            args << QStringLiteral("--cert") << options.certFile << QStringLiteral("--key")
                 << options.keyFile;
        if (options.requireTls)
            args << QStringLiteral("--require-tls");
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

    int port() const { return port_; }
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
    QString commandLog() const { return log_.filePath(QStringLiteral("commands.log")); }

    QString script_;
    QProcess process_;
    QTemporaryDir home_;
    QTemporaryDir log_; // apart from the home, so that it is no file of the account
    int port_ = 0;
};

} // namespace tintwork::test
