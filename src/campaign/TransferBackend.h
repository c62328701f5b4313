#pragma once

#include <QString>

#include <functional>

namespace tintwork {

// The states of an upload request. The transfer reports them in the order of
// `kUploadPhases`, then ResponseCompleted; a CLOSE reports Disconnecting and
// Disconnected; Error ends a request that failed (its description is then in
// responseInfo()). The numbers are the ones the transfer has always reported.
enum class UploadState {
    None = 0,
    ResolvingHost = 1,
    HostResolved = 2,
    Connecting = 3,
    Connected = 4,
    Requesting = 5,
    RequestSent = 6,
    ReceivingResponse = 7,
    ResponseReceived = 8,
    Disconnecting = 9,
    Disconnected = 10,
    Error = 11,
    ResponseCompleted = 12,
};

// The phases of a PUT up to the server's acknowledgement, in the order they happen.
inline constexpr UploadState kUploadPhases[] = {
    UploadState::ResolvingHost,     UploadState::HostResolved,     UploadState::Connecting,
    UploadState::Connected,         UploadState::Requesting,       UploadState::RequestSent,
    UploadState::ReceivingResponse, UploadState::ResponseReceived,
};

// What passes between the program and the transfer module (the library that holds
// the transfer's libcurl part): plain calls and callbacks, no exceptions, so the
// module can be loaded when the first request is made.
class TransferBackend {
public:
    struct Events {
        std::function<void(UploadState state)> stateChanged;
        std::function<void()> requestFinished;
    };

    virtual ~TransferBackend() = default;
    // Starts a request as Transfer::execute does; returns why it cannot start, or
    // empty text once it has started.
    virtual QString execute(const QString& operation, const QString& settingsFile) = 0;
    virtual void abandon() = 0;
    virtual bool stillExecuting() const = 0;
    virtual QString responseInfo() const = 0;
};

// The module's one exported function: a new transfer that reports to these events.
using CreateTransferBackend = TransferBackend* (*)(TransferBackend::Events events);
inline constexpr char kCreateTransferBackend[] = "tintworkCreateTransferBackend";
// The module's file name without the platform's prefix and suffix.
inline constexpr char kTransferModuleName[] = "tintwork-transfer";

} // namespace tintwork
