#pragma once

#include <QString>

#include <functional>

namespace tintwork {

// What passes between the program and the transfer module (the library that holds
// the transfer's libcurl part): plain calls and callbacks, no exceptions, so the
// module can be loaded when the first request is made.
class TransferBackend {
public:
    struct Events {
        std::function<void(int state)> stateChanged; // Transfer::State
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
