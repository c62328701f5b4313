/*
 * Loads the transfer backend on the first execute and forwards each request to it, relaying the
 * backend's events as this object's signals. A failed load throws and leaves no backend, so the
 * next execute tries to load it again.
 */
#include "campaign/LazyTransfer.h"

#include "app/ProgramModule.h"

#include <QDir>

namespace tintwork {

LazyTransfer::LazyTransfer(QObject* parent, QString modulePath)
    : QObject(parent), modulePath_(std::move(modulePath)) {}

// The module stays loaded: the backend's code is needed until its destructor has run.
LazyTransfer::~LazyTransfer() = default;

QString LazyTransfer::defaultModulePath() {
    return moduleBesideProgram(kTransferModuleName);
}

void LazyTransfer::execute(const QString& operation) {
    if (!backend_)
        loadModule();
    // A non-empty answer is the backend's refusal and is thrown as TransferError. The settings
    // file passed is whatever was set last, empty if setSettingsFile was never called.
    const QString refusal = backend_->execute(operation, settingsFile_);
    if (!refusal.isEmpty())
        throw TransferError(refusal);
}

void LazyTransfer::loadModule() {
    auto made = makeFromModule<CreateTransferBackend>(
        modulePath_, kCreateTransferBackend,
        TransferBackend::Events{[this](UploadState state) { emit StateChanged(state); },
                                [this] { emit requestFinished(); }});
    if (!made.object)
        throw TransferError(
            QStringLiteral("The upload cannot start: its part of the program, \"%1\", cannot be "
                           "loaded (%2).")
                .arg(QDir::toNativeSeparators(modulePath_), made.problem));
    // The backend is stored only after a successful load, so moduleLoaded() stays false while
    // loading fails.
    backend_ = std::move(made.object);
}

} // namespace tintwork
