#pragma once

#include <QString>

namespace tintwork {

// An operation text: "PUT <local path> <remote name>" or "CLOSE". The local path
// may hold spaces; the remote name never does.
struct TransferRequest {
    enum class Kind { Put, Close };
    Kind kind = Kind::Close;
    QString localPath;
    QString remoteName;
};
// Throws TransferError for an operation that is not one of the two.
TransferRequest parseTransferRequest(const QString& operation);

} // namespace tintwork
