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

struct sqlite3;

namespace tintwork {

class HiveDeadline;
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
// On disk it is one SQLite file. Nothing stays open between operations, so a
// second running copy of the program sees each change at its next call. On
// Windows a location such as "HKEY_CURRENT_USER\SOFTWARE\Tintwork" names the
// registry instead (settings/RegistryHive.h): the same operations on real keys.
class Hive {
public:
    // A hive in the given file (created on first write), or at a registry location.
    explicit Hive(QString filePath);
    // A hive that lives in memory for the life of this object.
    static std::unique_ptr<Hive> inMemory();
    // A hive in memory that starts as a copy of the file's content (empty when the
    // file is missing or cannot be read); nothing goes back to the file. The file is
    // read from a copy of it, so a lock that another program holds on it does not
    // keep the game from being shown.
    static std::unique_ptr<Hive> inMemoryCopyOf(const QString& filePath);
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    const QString& filePath() const { return path_; }
    bool isInMemory() const { return memory_ != nullptr; }

    // Where this user's installation keeps its hive: a file under
    // $XDG_DATA_HOME/tintwork/; on Windows the registry location of the game.
    static QString defaultFilePath();
    // The player's own folder for what the game writes (the record file): the
    // hive file's folder; for the registry, the local application data folder.
    static QString dataFolderFor(const QString& filePath);

    // Foreign: a sound SQLite file that lacks a hive's tables, whose tables of a
    // hive's names have other columns, that holds views, indexes or triggers of
    // someone else's on those names, or whose check ran past the work limit. Busy: another program still held the file's
    // lock when the busy timeout ran out.
    enum class Health { Ok, Corrupt, Foreign, Unreadable, Unwritable, Busy };
    // Opens the file for writing, creating it and its folder when missing,
    // and checks its integrity and its tables. Changes nothing that exists (but
    // what `andWrite` changes). When the file is sound, it proves the file
    // writable with one transaction that also makes any missing table and runs
    // `andWrite` (if given): a new store is made whole by one commit. A failure
    // of `andWrite` makes the file Unwritable (or Corrupt) and leaves it as it was.
    Health check(const HiveWrite& andWrite = {}) const;

    // How long one operation on a SQLite hive (a session, the health check) may run,
    // the wait for another program's lock included, before SQLite gives it up
    // (HiveError; a health check given up finds the file Foreign): whatever a file
    // holds, no start and no close waits on it for ever.
    static constexpr std::chrono::milliseconds kWorkLimit{20000};
    void setWorkLimit(std::chrono::milliseconds limit) { workLimit_ = limit; }

private:
    friend class HiveSession;
    QString path_;
    std::chrono::milliseconds workLimit_ = kWorkLimit;
    sqlite3* memory_ = nullptr;
    std::shared_ptr<const HiveStore> store_; // the registry, when the location names it
    Hive() = default;
};

// One connection to a hive for the length of one operation. A writing session
// holds the write lock from the start (so two copies never deadlock on an
// upgrade) and commits all its changes at once, or none of them.
class HiveSession {
public:
    enum Mode { Read, Write };
    HiveSession(const Hive& hive, Mode mode);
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
    // The values of one key in the order they were first stored.
    QList<NamedValue> values(const QString& key);
    // The key itself (when it exists) and every key below it, parents first.
    QStringList keysBelow(const QString& key);

private:
    friend class Hive;
    // Works inside a transaction on a connection that the caller owns.
    explicit HiveSession(sqlite3* db);

    std::unique_ptr<HiveStoreSession> store_; // set for the registry; db_ is then null
    sqlite3* db_ = nullptr;
    std::unique_ptr<HiveDeadline> deadline_;
    bool ownsConnection_ = true;
    bool inTransaction_ = false;

    void exec(const char* sql);
};

// "SOFTWARE\\Tintwork\\" style path with no leading, trailing or doubled separators.
QString normalizeKeyPath(const QString& key);

} // namespace tintwork
