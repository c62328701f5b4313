#pragma once

#include "settings/HiveStore.h"

struct sqlite3;

namespace tintwork {

// The hive in one SQLite file, or in memory: a table of keys and one of values,
// each writing session one transaction.
class SqliteHive final : public HiveStore {
public:
    explicit SqliteHive(QString filePath);
    static std::unique_ptr<SqliteHive> inMemory();
    ~SqliteHive() override;
    SqliteHive(const SqliteHive&) = delete;
    SqliteHive& operator=(const SqliteHive&) = delete;

    QString location() const override { return path_; }
    bool isInMemory() const override { return memory_ != nullptr; }
    // The file's own folder.
    QString dataFolder() const override;
    // Integrity and tables first (Corrupt, Foreign, Unreadable), then a write.
    Hive::Health check(const HiveWrite& andWrite) const override;
    std::unique_ptr<HiveStoreSession> open(HiveSession::Mode mode) const override;
    // Read from a copy of the file and its journal, taken without the file's lock.
    std::unique_ptr<HiveStore> memoryCopy() const override;

private:
    QString path_;
    sqlite3* memory_ = nullptr;
    SqliteHive() = default;
};

} // namespace tintwork
