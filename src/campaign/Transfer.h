#pragma once

#include "campaign/ServerSettings.h"
#include "campaign/TransferBackend.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace tintwork {

// An FTP client for one upload at a time. Requests run on a worker thread of
// their own; the states of a request (UploadState) are reported through
// StateChanged on the thread that owns this object, in the order they happen.
// After a PUT the connection stays open until CLOSE.
class Transfer : public QObject {
    Q_OBJECT
public:
    explicit Transfer(QObject* parent = nullptr);
    // Gives up a request that is under way and returns at once: the worker drops
    // the connection and ends by itself, whatever phase the network was stuck in.
    ~Transfer() override;

    // The settings file that a PUT reads when it starts.
    void setSettingsFile(const QString& iniPath) { settingsFile_ = iniPath; }

    // Starts "PUT <local> <remote>" (the local file is read at once) or "CLOSE".
    // A CLOSE given while a PUT runs closes the connection when the PUT ends.
    // Throws TransferError when the request cannot start: another one is still
    // executing, the operation is unknown, the settings or the local file
    // cannot be read.
    void execute(const QString& operation);

    // Gives up the request under way, and a CLOSE asked for meanwhile: the
    // connection is dropped at once (its sockets are shut down, which ends any wait
    // on the network), nothing more of it is reported, and StillExecuting() is false
    // at once. Never waits for the worker.
    void abandon();

    // True from an accepted request until it, and a CLOSE asked for meanwhile,
    // has ended or was abandoned.
    bool StillExecuting() const { return busy_; }
    // The server's last reply, or on an error the server's or the transfer's
    // description of it. Never holds the password.
    QString ResponseInfo() const { return responseInfo_; }

signals:
    void StateChanged(UploadState state);
    // The request has ended and StillExecuting() is false.
    void requestFinished();

private:
    class Session; // the connection; used on the worker thread only
    class Link;    // what this object and the worker share; outlives either

    QString settingsFile_;
    bool busy_ = false;
    bool closeWhenDone_ = false;
    QString responseInfo_;
    QThread* thread_ = nullptr;
    QObject* worker_ = nullptr; // lives on thread_; runs the requests
    std::shared_ptr<Link> link_;
    std::shared_ptr<Session> session_;
    // Requests are numbered; those below the link's mark are abandoned.
    quint64 nextRequest_ = 1;

    void startPut(const ServerSettings& server, const QByteArray& data, const QString& remote);
    void startClose();
    void runOnWorker(std::function<void()> job);
    bool isAbandoned(quint64 request) const;
    // On the UI thread, posted by the worker through the link.
    void report(quint64 request, UploadState state, const QString& info);
    void requestDone(quint64 request);
};

} // namespace tintwork
