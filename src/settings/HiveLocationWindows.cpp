#include "settings/HiveLocation.h"

#include "settings/RegistryHive.h"
#include "settings/SqliteHive.h"

namespace tintwork {

std::unique_ptr<HiveStore> hiveStoreAt(const QString& location) {
    if (auto registry = RegistryHive::at(location))
        return registry;
    return std::make_unique<SqliteHive>(location);
}

QString defaultHiveLocation() {
    // A player may not write below HKEY_LOCAL_MACHINE on current Windows: the game's
    // keys go below the player's own root, with the same paths.
    return QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Tintwork");
}

} // namespace tintwork
