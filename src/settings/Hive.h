#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace tintwork {

class HiveSession;
class HiveStore;
class HiveStoreSession;
// Changes made inside a writing session, which commits them.
using HiveWrite = std::function<void(HiveSession&)>;

// Value types as the registry numbers them.
enum RegType : quint32 {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

QString regTypeName(quint32 type);
std::optional<quint32> regTypeFromName(const QString& name);

struct RegValue {
    quint32 type = REG_SZ;
    QByteArray data;
    bool operator==(const RegValue&) const = default;
};

struct NamedValue {
    QString name; // empty for the key's default value
    RegValue value;
};

class HiveError : public std::runtime_error {
public:
    explicit HiveError(const std::string& what, std::string reason = {})
        : std::runtime_error(what), reason_(reason.empty() ? what : std::move(reason)) {}
    // What went wrong in the store's own words (such as "database or disk is full"),
    // without the operation that met it: fit to show a player.
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// A registry-shaped store below HKEY_LOCAL_MACHINE: keys with case-insensitive
// backslash paths ("SOFTWARE\Tintwork"), each holding an optional default value
// (empty name) and named values of a type and raw bytes.
//
// The front door to one store of a kind behind the interface of settings/HiveStore.h:
// an SQLite file (settings/SqliteHive.h), or on Windows the registry itself
// (settings/RegistryHive.h). The location names the store, and the platform's own
// file (settings/HiveLocation.h) says which kind it is. Nothing stays open between
// operations, so a second running copy of the program sees each change at its next
// call.
class Hive {
public:
    // The store at the location: a file (created on first write), or on Windows a
    // registry key such as "HKEY_CURRENT_USER\SOFTWARE\Tintwork".
    explicit Hive(const QString& location);
    explicit Hive(std::unique_ptr<HiveStore> store);
    // A hive that lives in memory for the life of this object.
    static std::unique_ptr<Hive> inMemory();
    // A hive in memory that starts as a copy of the location's content (empty when it
    // is missing or cannot be read); nothing goes back to it. A file is read from a
    // copy of it, so a lock that another program holds on it does not keep the game
    // from being shown.
    static std::unique_ptr<Hive> inMemoryCopyOf(const QString& location);
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    // Where the store is, as the player is shown it (a file's path, a registry key);
    // empty text for a hive in memory.
    QString location() const;
    bool isInMemory() const;
    const HiveStore& store() const { return *store_; }

    // Where this user's installation keeps its hive: a file under
    // $XDG_DATA_HOME/tintwork/; on Windows the registry location of the game.
    static QString defaultLocation();
    // The player's own folder for what the game writes (the record file): the
    // hive file's folder; for the registry, the local application data folder.
    static QString dataFolderFor(const QString& location);

    // Foreign: a sound SQLite file that lacks a hive's tables, whose tables of a
    // hive's names have other columns, that holds views, indexes or triggers of
    // someone else's on those names, or whose check ran past the work limit. Busy:
    // another program still held the store when the wait for it ran out.
    enum class Health { Ok, Corrupt, Foreign, Unreadable, Unwritable, Busy };
    // Opens the store for writing, creating it when missing, and checks it. Changes
    // nothing that exists (but what `andWrite` changes). When the store is sound, it
    // proves it writable with one writing session that also makes whatever the store
    // itself needs and runs `andWrite` (if given): a new store is made whole by one
    // commit. A failure of `andWrite` makes the store Unwritable (or Corrupt) and
    // leaves it as it was.
    Health check(const HiveWrite& andWrite = {}) const;

    // How long one operation (a session, the health check) may run, the wait for
    // another program included, before the store gives it up (HiveError; a health
    // check given up finds a file Foreign): whatever a store holds, no start and no
    // close waits on it for ever.
    static constexpr std::chrono::milliseconds kWorkLimit{20000};
    void setWorkLimit(std::chrono::milliseconds limit);

private:
    std::unique_ptr<HiveStore> store_;
};

// One connection to a hive for the length of one operation. A writing session
// holds the store for itself from the start (so two copies never deadlock on an
// upgrade) and commits all its changes at once, or none of them: a session that
// ends without a commit leaves the store as it was.
class HiveSession {
public:
    enum Mode { Read, Write };
    HiveSession(const Hive& hive, Mode mode);
    // A session that a store opened itself (inside its health check).
    explicit HiveSession(std::unique_ptr<HiveStoreSession> session);
    ~HiveSession();
    HiveSession(const HiveSession&) = delete;
    HiveSession& operator=(const HiveSession&) = delete;

    void commit();

    bool keyExists(const QString& key);
    // Creates the key and every missing key above it.
    void createKey(const QString& key);
    std::optional<RegValue> value(const QString& key, const QString& name);
    // Stores the value; the key must exist.
    void setValue(const QString& key, const QString& name, const RegValue& value);
    bool deleteValue(const QString& key, const QString& name);
    // Deletes the key with everything below it.
    bool deleteKey(const QString& key);
    // The values of one key in the store's order (SQLite and Windows keep the order
    // in which they were first stored; Wine lists them by name).
    QList<NamedValue> values(const QString& key);
    // The key itself (when it exists) and every key below it, parents first.
    QStringList keysBelow(const QString& key);

private:
    std::unique_ptr<HiveStoreSession> session_;
};

// "SOFTWARE\\Tintwork\\" style path with no leading, trailing or doubled separators.
QString normalizeKeyPath(const QString& key);

} // namespace tintwork
