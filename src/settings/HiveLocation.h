#pragma once

#include "settings/HiveStore.h"

namespace tintwork {

// What the platform keeps where: one file for each platform, chosen by CMake
// (HiveLocationUnix.cpp, HiveLocationWindows.cpp).

// The store that a location names: on Windows a registry key or a file, elsewhere
// always a file.
std::unique_ptr<HiveStore> hiveStoreAt(const QString& location);
// Where this user's installation keeps its hive.
QString defaultHiveLocation();

} // namespace tintwork
