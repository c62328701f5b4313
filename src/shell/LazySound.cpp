/*
 * Gives the program its sound by borrowing the player made from the sound module on the loader
 * thread started in the constructor. Every call goes through player(), which joins that thread the
 * first time it is still joinable, so the player and its problem text are read only after the
 * thread that wrote them has ended. A load that yields no player leaves every sound a no-op.
 */
#include "shell/LazySound.h"

#include "app/ProgramModule.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace tintwork {

LazySound::LazySound(const QString& modulePath) {
    loader_ = std::thread([this, modulePath] {
        auto made = makeFromModule<CreateSound>(modulePath, kCreateSound);
        player_ = std::move(made.object);
        problem_ = made.problem;
    });
}

LazySound::~LazySound() {
    if (loader_.joinable())
        loader_.join();
}

Sound* LazySound::player() {
    // Joinable only until the first call joins it, so the warning is printed at most once and
    // later calls just return the pointer.
    if (loader_.joinable()) {
        loader_.join();
        if (!player_)
            qWarning("No sound: %s", qPrintable(problem_));
    }
    return player_.get();
}

void LazySound::play(const QString& wavePath, Mode mode) {
    if (Sound* sound = player())
        sound->play(wavePath, mode);
}

// Without a player the meanwhile work still runs, so a caller's work never depends on the module
// being present.
void LazySound::playInTurn(const QStringList& wavePaths, const std::function<void()>& meanwhile) {
    if (Sound* sound = player())
        sound->playInTurn(wavePaths, meanwhile);
    else
        meanwhile();
}

QByteArray LazySound::sessionBusStandIn(const QByteArray& address, const QString& runtimeDir) {
    // A set address already names a bus, so nothing is changed.
    if (!address.isEmpty())
        return {};
    // Where the bus library itself looks before it would launch a bus.
    if (!runtimeDir.isEmpty() &&
        QFileInfo::exists(QDir(runtimeDir).filePath(QStringLiteral("bus"))))
        return {};
    // Reached only with no address and no bus socket, for example an empty runtime folder name,
    // and then this value is set.
    return QByteArrayLiteral("disabled:");
}

void LazySound::keepAudioFromLaunchingBus() {
    const QByteArray standIn = sessionBusStandIn(qgetenv("DBUS_SESSION_BUS_ADDRESS"),
                                                 qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!standIn.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", standIn);
}

} // namespace tintwork
