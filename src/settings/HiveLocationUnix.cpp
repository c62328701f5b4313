/*
 * On this platform every location is an SQLite file path. The default lives under the generic data
 * folder.
 */
#include "settings/HiveLocation.h"

#include "settings/SqliteHive.h"

#include <QStandardPaths>

namespace tintwork {

std::unique_ptr<HiveStore> hiveStoreAt(const QString& location) {
    return std::make_unique<SqliteHive>(location);
}

QString defaultHiveLocation() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + QStringLiteral("/tintwork/hive.sqlite3");
}

} // namespace tintwork
