// The transfer module's entry point: the libcurl transfer behind TransferBackend.

#include "campaign/Transfer.h"
#include "campaign/TransferBackend.h"

namespace tintwork {

namespace {

// Turns each thrown TransferError into returned text, so no exception leaves the module.
class ModuleTransfer final : public TransferBackend {
public:
    explicit ModuleTransfer(Events events) {
        // With transfer_ as context, the events run on its thread and are disconnected when it is
        // destroyed.
        QObject::connect(&transfer_, &Transfer::StateChanged, &transfer_,
                         std::move(events.stateChanged));
        QObject::connect(&transfer_, &Transfer::requestFinished, &transfer_,
                         std::move(events.requestFinished));
    }

    QString execute(const QString& operation, const QString& settingsFile) override {
        // Set before each request, because a PUT reads the settings file when it starts.
        transfer_.setSettingsFile(settingsFile);
        try {
            transfer_.execute(operation);
        } catch (const TransferError& error) {
            return error.description();
        }
        return QString();
    }
    void abandon() override { transfer_.abandon(); }
    bool stillExecuting() const override { return transfer_.StillExecuting(); }
    QString responseInfo() const override { return transfer_.ResponseInfo(); }

private:
    Transfer transfer_;
};

} // namespace

} // namespace tintwork

// extern "C" keeps the name unmangled, matching kCreateTransferBackend. The caller owns the
// returned object.
extern "C" Q_DECL_EXPORT tintwork::TransferBackend*
tintworkCreateTransferBackend(tintwork::TransferBackend::Events events) {
    return new tintwork::ModuleTransfer(std::move(events));
}
