#pragma once

#include "settings/Hive.h"

namespace tintwork {

// A store other than the SQLite file behind the hive's operations: on Windows the
// registry (settings/RegistryHive.cpp). HiveSession hands every call of a session
// on such a hive to one of these; each throws HiveError as HiveSession does.
class HiveStoreSession {
public:
    virtual ~HiveStoreSession() = default;
    // Makes the session's changes durable; they are visible from the moment they are made.
    virtual void commit() = 0;
    virtual bool keyExists(const QString& key) = 0;
    virtual void createKey(const QString& key) = 0;
    virtual std::optional<RegValue> value(const QString& key, const QString& name) = 0;
    virtual void setValue(const QString& key, const QString& name, const RegValue& value) = 0;
    virtual bool deleteValue(const QString& key, const QString& name) = 0;
    virtual bool deleteKey(const QString& key) = 0;
    virtual QList<NamedValue> values(const QString& key) = 0;
    virtual QStringList keysBelow(const QString& key) = 0;
};

class HiveStore {
public:
    virtual ~HiveStore() = default;
    // A session; a writing one fails here (HiveError) when the store refuses writes.
    virtual std::unique_ptr<HiveStoreSession> open(HiveSession::Mode mode) const = 0;
};

// The store that a location names when it is not a file (the registry, on
// Windows), or null: then the location is a hive file.
std::shared_ptr<const HiveStore> hiveStoreAt(const QString& location);
// The platform's own location for the game's hive, or empty text when that is a
// file in the data folder.
QString platformHiveLocation();
// The player's data folder when the hive is not a file (empty text otherwise).
QString platformDataFolder(const QString& location);

} // namespace tintwork
