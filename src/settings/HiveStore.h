#pragma once

#include "settings/Hive.h"

namespace tintwork {

// One kind of store behind the hive's front door (settings/Hive.h): the SQLite file
// (settings/SqliteHive.h) or the Windows registry (settings/RegistryHive.h). Every
// kind keeps the same behaviour, which one table of tests pins on each
// (tests/settings/test_store.cpp); each throws HiveError where the front door's
// comments say it fails.
class HiveStore {
public:
    virtual ~HiveStore() = default;

    // Where the store is, as the player is shown it; empty text in memory.
    virtual QString location() const = 0;
    virtual bool isInMemory() const { return false; }
    // The player's own folder for what the game writes beside the store.
    virtual QString dataFolder() const = 0;
    // As Hive::check.
    virtual Hive::Health check(const HiveWrite& andWrite) const = 0;
    // A session; a writing one fails here (HiveError) when the store refuses writes.
    virtual std::unique_ptr<HiveStoreSession> open(HiveSession::Mode mode) const = 0;
    // A store in memory that starts as a copy of this one's content; empty when the
    // content cannot be read. This one copies key by key through a session.
    virtual std::unique_ptr<HiveStore> memoryCopy() const;

    void setWorkLimit(std::chrono::milliseconds limit) { workLimit_ = limit; }
    std::chrono::milliseconds workLimit() const { return workLimit_; }

private:
    std::chrono::milliseconds workLimit_ = Hive::kWorkLimit;
};

// The operations of one session on a store, as HiveSession hands them on.
class HiveStoreSession {
public:
    virtual ~HiveStoreSession() = default;
    // Makes the session's changes lasting, all of them at once.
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

// A test program's hook (the game sets none): told after each write of a commit that
// takes several (the registry's), as step `step` of `steps`, so that a test can end
// the program at a known point inside it.
using CommitStepHook = void (*)(int step, int steps);
void setCommitStepHook(CommitStepHook hook);
void tellCommitStep(int step, int steps);

} // namespace tintwork
