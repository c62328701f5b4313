#pragma once

#include "campaign/Transfer.h"
#include "campaign/TransferBackend.h"

#include <QObject>
#include <QString>

#include <memory>

namespace tintwork {

// The transfer as the entry form drives it (see Transfer for the requests and
// their states). Its libcurl part lives in the transfer module beside the program,
// loaded by the first request: a game that never uploads never loads libcurl.
class LazyTransfer : public QObject {
    Q_OBJECT
public:
    // modulePath: the module's file, with or without the platform's prefix and suffix.
    explicit LazyTransfer(QObject* parent = nullptr, QString modulePath = defaultModulePath());
    ~LazyTransfer() override;

    // The module beside the program.
    static QString defaultModulePath();

    void setSettingsFile(const QString& iniPath) { settingsFile_ = iniPath; }
    // As Transfer::execute; also throws TransferError when the module cannot be loaded.
    void execute(const QString& operation);
    // As Transfer::abandon; nothing to give up before the module is loaded.
    void abandon() {
        if (backend_)
            backend_->abandon();
    }
    bool StillExecuting() const { return backend_ && backend_->stillExecuting(); }
    QString ResponseInfo() const { return backend_ ? backend_->responseInfo() : QString(); }
    bool moduleLoaded() const { return backend_ != nullptr; }

signals:
    void StateChanged(UploadState state);
    void requestFinished();

private:
    QString modulePath_;
    QString settingsFile_;
    std::unique_ptr<TransferBackend> backend_;

    void loadModule();
};

} // namespace tintwork
