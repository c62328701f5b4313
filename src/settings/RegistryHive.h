#pragma once

#include "settings/HiveStore.h"

struct HKEY__; // windows.h's registry key handle, kept out of this header

namespace tintwork {

// The hive on the Windows registry: the keys below one of its roots, of which only
// those at and below the hive's own key belong to the hive (all of the root when
// the location names the root alone). The same operations as on the SQLite file,
// through Windows' ANSI registry calls, so that the stored bytes are as the program
// wrote them.
class RegistryHive final : public HiveStore {
public:
    // The store that a location such as "HKEY_CURRENT_USER\SOFTWARE\Tintwork" (or
    // "HKCU\...") names, or null when it names no registry root.
    static std::unique_ptr<RegistryHive> at(const QString& location);

    QString location() const override;
    // Local application data: the record file belongs to this machine's player.
    QString dataFolder() const override;
    // The registry is never corrupt or foreign: it takes the write or not.
    Hive::Health check(const HiveWrite& andWrite) const override;
    std::unique_ptr<HiveStoreSession> open(HiveSession::Mode mode) const override;

    HKEY__* root() const { return root_; }
    const QString& scope() const { return scope_; }
    // A key as the player is shown it, below the root's name.
    QString shown(const QString& key) const;

private:
    RegistryHive(HKEY__* root, QString rootName, QString scope)
        : root_(root), rootName_(std::move(rootName)), scope_(std::move(scope)) {}
    HKEY__* root_;
    QString rootName_;
    QString scope_;
};

} // namespace tintwork
