#include "campaign/Transfer.h"

#include "campaign/TransferLink.h"
#include "campaign/TransferRequest.h"
#include "campaign/TransferSession.h"
#include "campaign/TransferSockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <curl/curl.h>

namespace tintwork {

Transfer::Transfer(QObject* parent) : QObject(parent), link_(std::make_shared<Link>(this)) {
    // libcurl's one-time set-up, done on the first transfer's thread before any worker runs.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(curlReady);
    session_ = std::make_shared<Session>(link_);
}

Transfer::~Transfer() {
    link_->detach();
    if (!thread_)
        return;
    // Nothing here waits for the worker: with its sockets shut down it ends the
    // connection at once, then ends itself and is deleted.
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    runOnWorker([session = std::move(session_), thread = thread_] {
        session->discard();
        thread->quit();
    });
}

bool Transfer::isAbandoned(quint64 request) const {
    return link_->abandoned(request);
}

void Transfer::abandon() {
    link_->abandonBelow(nextRequest_);
    closeWhenDone_ = false;
    if (thread_)
        runOnWorker([session = session_] { session->discard(); });
    if (busy_) {
        busy_ = false;
        emit requestFinished();
    }
}

void Transfer::execute(const QString& operation) {
    const TransferRequest request = parseTransferRequest(operation);
    if (request.kind == TransferRequest::Kind::Close) {
        if (busy_)
            closeWhenDone_ = true;
        else if (thread_)
            startClose();
        return;
    }
    if (busy_)
        throw TransferError(QStringLiteral("Still executing last request"));

    const ServerSettings server = readServerSettings(settingsFile_);
    // The file is taken whole now: a rewrite during the transfer cannot tear it.
    // Only a regular file: reading a FIFO would wait for a writer forever.
    QFile file(request.localPath);
    QByteArray data;
    if (QFileInfo(request.localPath).isFile() && file.open(QIODevice::ReadOnly))
        data = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw TransferError(
            QStringLiteral("The file \"%1\" cannot be read: %2.")
                .arg(QDir::toNativeSeparators(request.localPath),
                     file.isOpen() ? file.errorString() : QStringLiteral("not a regular file")));
    startPut(server, data, request.remoteName);
}

void Transfer::startPut(const ServerSettings& server, const QByteArray& data,
                        const QString& remote) {
    busy_ = true;
    responseInfo_.clear();
    const quint64 request = nextRequest_++;
    // The jobs hold the session and the link, never this object, which may be
    // gone before they run.
    runOnWorker([session = session_, link = link_, request, server, data, remote] {
        session->put(request, server, data, remote);
        link->post(request, [request](Transfer& transfer) { transfer.requestDone(request); });
    });
}

void Transfer::startClose() {
    busy_ = true;
    const quint64 request = nextRequest_++;
    runOnWorker([session = session_, link = link_, request] {
        session->close(request);
        link->post(request, [request](Transfer& transfer) { transfer.requestDone(request); });
    });
}

void Transfer::runOnWorker(std::function<void()> job) {
    if (!thread_) {
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("transfer"));
        worker_ = new QObject;
        worker_->moveToThread(thread_);
        thread_->start();
        // A write to a socket shut down by abandon() fails; it must not end the program.
        QMetaObject::invokeMethod(worker_, &keepBrokenPipesFromEndingTheProgram);
    }
    QMetaObject::invokeMethod(worker_, std::move(job), Qt::QueuedConnection);
}

void Transfer::report(quint64 request, UploadState state, const QString& info) {
    if (isAbandoned(request))
        return;
    if (!info.isEmpty())
        responseInfo_ = info;
    emit StateChanged(state);
}

void Transfer::requestDone(quint64 request) {
    if (isAbandoned(request))
        return;
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        startClose();
        return;
    }
    busy_ = false;
    emit requestFinished();
}

} // namespace tintwork
