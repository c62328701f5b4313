#include "settings/SqliteHive.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace tintwork {

namespace {

constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS hive_keys("
                                "  path TEXT PRIMARY KEY COLLATE NOCASE) WITHOUT ROWID;"
                                "CREATE TABLE IF NOT EXISTS hive_values("
                                "  id INTEGER PRIMARY KEY,"
                                "  key TEXT NOT NULL COLLATE NOCASE,"
                                "  name TEXT NOT NULL COLLATE NOCASE,"
                                "  type INTEGER NOT NULL,"
                                "  data BLOB NOT NULL,"
                                "  UNIQUE(key, name));"
                                "CREATE TABLE IF NOT EXISTS hive_meta(k TEXT PRIMARY KEY, v);";

// Paths below a key: compared without regard to case, the separator included.
constexpr const char* kBelowCondition =
    "(path = ?1 OR (length(path) > length(?1)"
    " AND substr(path, 1, length(?1) + 1) = ?1 || '\\' COLLATE NOCASE))";

// How many of SQLite's steps run between two looks at the clock.
constexpr int kStepsBetweenLooks = 1000;

[[noreturn]] void fail(sqlite3* db, const char* what) {
    const std::string reason = db ? sqlite3_errmsg(db) : "no connection";
    throw HiveError(std::string(what) + ": " + reason, reason);
}

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            fail(db, "prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, const QByteArray& blob) {
        // An empty blob must stay a blob, not become NULL.
        sqlite3_bind_blob(stmt_, i, blob.isEmpty() ? "" : blob.constData(), int(blob.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, qint64 number) {
        sqlite3_bind_int64(stmt_, i, number);
        return *this;
    }
    // True while a row is available.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail(db_, "step");
        return false;
    }
    QString text(int col) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col)),
                                 sqlite3_column_bytes(stmt_, col));
    }
    QByteArray blob(int col) const {
        const void* p = sqlite3_column_blob(stmt_, col);
        return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, col));
    }
    qint64 integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    int changes() const { return sqlite3_changes(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
// A connection that closes itself.
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

Connection openFile(const QString& path, int flags, int* rcOut = nullptr) {
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &opened, flags, nullptr);
    Connection db(opened); // closed on failure too: SQLite may give a handle with the error
    if (rcOut)
        *rcOut = rc;
    if (rc != SQLITE_OK)
        return nullptr;
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return db;
}

bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What a failed step of the health check says about the file.
Hive::Health failedHealth(int rc) {
    const int primary = rc & 0xff;
    if (isCorruption(rc))
        return Hive::Health::Corrupt;
    // Given up at the time limit: a hive of ours takes a fraction of it.
    if (primary == SQLITE_INTERRUPT)
        return Hive::Health::Foreign;
    // Still locked by another program when the busy timeout ran out.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return Hive::Health::Busy;
    return Hive::Health::Unwritable;
}

bool hasTable(sqlite3* db, const char* name) {
    Statement st(db,
                 "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    return st.bind(1, QString::fromLatin1(name)).step();
}

// A view, index or trigger of someone else's on a hive table's name would run that
// someone's SQL inside our own statements (a trigger can loop for ever); a generated
// column likewise. SQLite's names ignore ASCII case, and so does this.
bool holdsForeignObjects(sqlite3* db) {
    // Indexes of the tables' own constraints have no SQL text.
    Statement objects(db, "SELECT 1 FROM sqlite_master WHERE type <> 'table' AND sql IS NOT NULL"
                          " AND (lower(name) IN ('hive_keys', 'hive_values', 'hive_meta')"
                          " OR lower(tbl_name) IN ('hive_keys', 'hive_values', 'hive_meta'))");
    if (objects.step())
        return true;
    Statement generated(db, "SELECT 1 FROM sqlite_master AS t, pragma_table_xinfo(t.name) AS c"
                            " WHERE t.type = 'table' AND lower(t.name) IN"
                            " ('hive_keys', 'hive_values', 'hive_meta') AND c.hidden <> 0");
    return generated.step();
}

// True when the file holds a hive's own tables, each with a hive's columns; other
// tables beside them (another tool's, say) are left alone. A new, empty file has no
// tables yet and passes; a file of other tables only is not a hive.
bool holdsHiveTables(sqlite3* db) {
    static const QList<std::pair<QString, QStringList>> hiveTables = {
        {QStringLiteral("hive_keys"), {QStringLiteral("path")}},
        {QStringLiteral("hive_values"),
         {QStringLiteral("id"), QStringLiteral("key"), QStringLiteral("name"),
          QStringLiteral("type"), QStringLiteral("data")}},
        {QStringLiteral("hive_meta"), {QStringLiteral("k"), QStringLiteral("v")}},
    };
    if (holdsForeignObjects(db))
        return false;
    Statement tables(db, "SELECT name FROM sqlite_master"
                         " WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    bool othersFound = false;
    while (tables.step()) {
        const QString name = tables.text(0);
        const auto ours =
            std::find_if(hiveTables.begin(), hiveTables.end(), [&](const auto& table) {
                return table.first.compare(name, Qt::CaseInsensitive) == 0;
            });
        if (ours == hiveTables.end()) {
            othersFound = true;
            continue;
        }
        Statement columns(db, "SELECT name FROM pragma_table_info(?1)");
        columns.bind(1, name);
        QStringList found;
        while (columns.step())
            found.append(columns.text(0));
        if (found != ours->second)
            return false;
    }
    // The values and the keys make a hive; hive_meta alone does not.
    return !othersFound || (hasTable(db, "hive_keys") && hasTable(db, "hive_values"));
}

// Gives up every statement of a connection (SQLITE_INTERRUPT) once its time is
// over, from its making until its end.
class HiveDeadline {
public:
    HiveDeadline(sqlite3* db, std::chrono::milliseconds limit)
        : db_(db), end_(std::chrono::steady_clock::now() + limit) {
        sqlite3_progress_handler(db_, kStepsBetweenLooks, &HiveDeadline::passed, &end_);
    }
    ~HiveDeadline() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    HiveDeadline(const HiveDeadline&) = delete;
    HiveDeadline& operator=(const HiveDeadline&) = delete;

private:
    sqlite3* db_;
    std::chrono::steady_clock::time_point end_;

    static int passed(void* end) {
        return std::chrono::steady_clock::now() >=
               *static_cast<const std::chrono::steady_clock::time_point*>(end);
    }
};

// The file's size and time of its last change, to tell whether it changed meanwhile.
std::pair<qint64, QDateTime> fileStamp(const QString& path) {
    const QFileInfo info(path);
    return {info.exists() ? info.size() : -1, info.lastModified()};
}

// A copy of the hive file and its journal in `folder`, taken without the file's lock:
// another program may hold that lock for as long as it likes. The journal goes
// first, so that a commit under way when the copy was taken is rolled back when the
// copy is opened; a file that changed while it was copied is copied again.
QString snapshotOf(const QString& filePath, const QString& folder) {
    const QString copy = folder + QStringLiteral("/hive.sqlite3");
    const QString journal = QStringLiteral("-journal");
    for (int attempt = 0; attempt < 5; ++attempt) {
        QFile::remove(copy);
        QFile::remove(copy + journal);
        const auto before = fileStamp(filePath);
        const bool hadJournal = QFileInfo::exists(filePath + journal);
        if (hadJournal && !QFile::copy(filePath + journal, copy + journal))
            continue;
        if (!QFile::copy(filePath, copy))
            return QString();
        if (fileStamp(filePath) == before && hadJournal == QFileInfo::exists(filePath + journal))
            return copy;
    }
    return QString();
}

// A copy is played on and written to as the file would be, so it must hold nothing
// that the health check would find foreign (the copy may be of a file it never saw).
bool holdsOnlyHive(sqlite3* db) {
    const HiveDeadline deadline(db, Hive::kWorkLimit);
    try {
        return holdsHiveTables(db);
    } catch (const HiveError&) {
        return false;
    }
}

class SqliteSession final : public HiveStoreSession {
public:
    // Works inside a transaction on a connection that the caller owns.
    explicit SqliteSession(sqlite3* db) : db_(db), ownsConnection_(false) {}
    // On the hive in memory when `memory` is set, else on the file at `path`.
    SqliteSession(const QString& path, sqlite3* memory, std::chrono::milliseconds workLimit,
                  HiveSession::Mode mode);
    ~SqliteSession() override;
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    void commit() override;
    bool keyExists(const QString& key) override;
    void createKey(const QString& key) override;
    std::optional<RegValue> value(const QString& key, const QString& name) override;
    void setValue(const QString& key, const QString& name, const RegValue& value) override;
    bool deleteValue(const QString& key, const QString& name) override;
    bool deleteKey(const QString& key) override;
    QList<NamedValue> values(const QString& key) override;
    QStringList keysBelow(const QString& key) override;

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<HiveDeadline> deadline_;
    bool ownsConnection_ = true;
    bool inTransaction_ = false;

    void exec(const char* sql);
};

} // namespace

SqliteSession::SqliteSession(const QString& path, sqlite3* memory,
                             std::chrono::milliseconds workLimit, HiveSession::Mode mode) {
    if (memory) {
        db_ = memory;
        ownsConnection_ = false;
    } else if (mode == HiveSession::Read) {
        // Reading a hive that does not exist yet finds nothing; it creates nothing.
        // Opened for writing all the same: a journal left by a writer that was
        // killed can then be rolled back here instead of failing the read (a file
        // that cannot be written still opens, read-only).
        int rc = SQLITE_OK;
        Connection db = openFile(path, SQLITE_OPEN_READWRITE, &rc);
        if (!db && (rc & 0xff) == SQLITE_CANTOPEN && !QFileInfo::exists(path))
            return;
        if (!db)
            throw HiveError("cannot open " + path.toStdString());
        // An empty file (a first write cut short, or made by hand) is a new hive:
        // it holds nothing yet.
        if (!hasTable(db.get(), "hive_values"))
            return;
        db_ = db.release();
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
        int rc = SQLITE_OK;
        db_ = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &rc).release();
        if (!db_)
            throw HiveError("cannot open " + path.toStdString(), sqlite3_errstr(rc));
    }
    deadline_ = std::make_unique<HiveDeadline>(db_, workLimit);
    if (mode == HiveSession::Write) {
        exec("BEGIN IMMEDIATE");
        inTransaction_ = true;
        exec(kSchema);
    }
}

SqliteSession::~SqliteSession() {
    // Before the connection closes, and so that the rollback is never given up.
    deadline_.reset();
    if (db_ && inTransaction_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (db_ && ownsConnection_)
        sqlite3_close(db_);
}

void SqliteSession::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db_, sql);
}

void SqliteSession::commit() {
    if (inTransaction_) {
        exec("COMMIT");
        inTransaction_ = false;
    }
}

bool SqliteSession::keyExists(const QString& key) {
    if (!db_)
        return false;
    Statement st(db_, "SELECT 1 FROM hive_keys WHERE path = ?1");
    return st.bind(1, normalizeKeyPath(key)).step();
}

void SqliteSession::createKey(const QString& key) {
    const QStringList parts = normalizeKeyPath(key).split(u'\\', Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path = path.isEmpty() ? part : path + u'\\' + part;
        Statement st(db_, "INSERT OR IGNORE INTO hive_keys(path) VALUES(?1)");
        st.bind(1, path).step();
    }
}

std::optional<RegValue> SqliteSession::value(const QString& key, const QString& name) {
    if (!db_)
        return std::nullopt;
    Statement st(db_, "SELECT type, data FROM hive_values WHERE key = ?1 AND name = ?2");
    st.bind(1, normalizeKeyPath(key)).bind(2, name);
    if (!st.step())
        return std::nullopt;
    return RegValue{quint32(st.integer(0)), st.blob(1)};
}

void SqliteSession::setValue(const QString& key, const QString& name, const RegValue& value) {
    // As the registry does: a value never stands in a key that does not exist.
    if (!keyExists(key))
        throw HiveError(QStringLiteral("cannot write to %1: the key does not exist")
                            .arg(normalizeKeyPath(key))
                            .toStdString(),
                        "the key does not exist");
    Statement st(db_, "INSERT INTO hive_values(key, name, type, data) VALUES(?1, ?2, ?3, ?4)"
                      " ON CONFLICT(key, name) DO UPDATE SET type = excluded.type,"
                      " data = excluded.data");
    st.bind(1, normalizeKeyPath(key)).bind(2, name).bind(3, qint64(value.type)).bind(4, value.data);
    st.step();
}

bool SqliteSession::deleteValue(const QString& key, const QString& name) {
    Statement st(db_, "DELETE FROM hive_values WHERE key = ?1 AND name = ?2");
    st.bind(1, normalizeKeyPath(key)).bind(2, name).step();
    return st.changes() > 0;
}

bool SqliteSession::deleteKey(const QString& key) {
    const QString path = normalizeKeyPath(key);
    {
        Statement st(db_, (QByteArray("DELETE FROM hive_values WHERE ") +
                           QByteArray(kBelowCondition).replace("path", "key"))
                              .constData());
        st.bind(1, path).step();
    }
    Statement st(db_, (QByteArray("DELETE FROM hive_keys WHERE ") + kBelowCondition).constData());
    st.bind(1, path).step();
    return st.changes() > 0;
}

QList<NamedValue> SqliteSession::values(const QString& key) {
    QList<NamedValue> result;
    if (!db_)
        return result;
    Statement st(db_, "SELECT name, type, data FROM hive_values WHERE key = ?1 ORDER BY id");
    st.bind(1, normalizeKeyPath(key));
    while (st.step())
        result.append({st.text(0), RegValue{quint32(st.integer(1)), st.blob(2)}});
    return result;
}

QStringList SqliteSession::keysBelow(const QString& key) {
    QStringList result;
    if (!db_)
        return result;
    const QString path = normalizeKeyPath(key);
    if (path.isEmpty()) {
        Statement st(db_, "SELECT path FROM hive_keys ORDER BY path COLLATE NOCASE");
        while (st.step())
            result.append(st.text(0));
        return result;
    }
    Statement st(db_, (QByteArray("SELECT path FROM hive_keys WHERE ") + kBelowCondition +
                       " ORDER BY path COLLATE NOCASE")
                          .constData());
    st.bind(1, path);
    while (st.step())
        result.append(st.text(0));
    return result;
}

SqliteHive::SqliteHive(QString filePath) : path_(std::move(filePath)) {}

std::unique_ptr<SqliteHive> SqliteHive::inMemory() {
    std::unique_ptr<SqliteHive> hive(new SqliteHive());
    if (sqlite3_open(":memory:", &hive->memory_) != SQLITE_OK ||
        sqlite3_exec(hive->memory_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(hive->memory_, "memory hive");
    return hive;
}

SqliteHive::~SqliteHive() {
    if (memory_)
        sqlite3_close(memory_);
}

QString SqliteHive::dataFolder() const {
    return QFileInfo(path_).absolutePath();
}

std::unique_ptr<HiveStoreSession> SqliteHive::open(HiveSession::Mode mode) const {
    return std::make_unique<SqliteSession>(path_, memory_, workLimit(), mode);
}

std::unique_ptr<HiveStore> SqliteHive::memoryCopy() const {
    std::unique_ptr<SqliteHive> hive = inMemory();
    const QTemporaryDir folder;
    const QString copy =
        QFileInfo::exists(path_) && folder.isValid() ? snapshotOf(path_, folder.path()) : QString();
    // Opened for writing: a journal copied with it is rolled back into the copy.
    const Connection source = copy.isEmpty() ? nullptr : openFile(copy, SQLITE_OPEN_READWRITE);
    if (!source)
        return hive;
    sqlite3_backup* backup = sqlite3_backup_init(hive->memory_, "main", source.get(), "main");
    const bool copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    sqlite3_backup_finish(backup);
    if (!copied || !holdsOnlyHive(hive->memory_) ||
        sqlite3_exec(hive->memory_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return inMemory();
    return hive;
}

namespace {

// SQLite's own check of the file's pages.
Hive::Health quickCheck(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalized(stmt, sqlite3_finalize);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        return failedHealth(rc);
    const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    return result && qstrcmp(result, "ok") == 0 ? Hive::Health::Ok : Hive::Health::Corrupt;
}

// Whether the file holds our tables only; checked before any write, so that
// another program's file stays untouched.
Hive::Health ownershipCheck(sqlite3* db) {
    try {
        return holdsHiveTables(db) ? Hive::Health::Ok : Hive::Health::Foreign;
    } catch (const HiveError&) {
        return failedHealth(sqlite3_errcode(db)) == Hive::Health::Foreign ? Hive::Health::Foreign
                                                                          : Hive::Health::Corrupt;
    }
}

// A real write, so a full disk or a read-only file shows up here and not
// silently at the first save. The tables go into the same transaction: on a
// new file every commit costs several synchronous writes.
Hive::Health writeCheck(sqlite3* db, const HiveWrite& andWrite) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "INSERT OR REPLACE INTO hive_meta VALUES('format', 1)", nullptr,
                          nullptr, nullptr);
    if (rc == SQLITE_OK && andWrite) {
        try {
            HiveSession session(std::make_unique<SqliteSession>(db));
            andWrite(session);
        } catch (const HiveError&) {
            rc = sqlite3_extended_errcode(db);
            if (rc == SQLITE_OK)
                rc = SQLITE_ERROR;
        }
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return Hive::Health::Ok;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failedHealth(rc);
}

} // namespace

Hive::Health SqliteHive::check(const HiveWrite& andWrite) const {
    using Health = Hive::Health;
    if (memory_)
        return Health::Ok;
    const QFileInfo info(path_);
    // SQLite would take a file it cannot open for reading as merely unwritable.
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        return Health::Unreadable;
    if (!QDir().mkpath(info.absolutePath()))
        return Health::Unwritable;
    // A folder we cannot write keeps us from creating the file or its journal.
    if (!QFileInfo(info.absolutePath()).isWritable())
        return Health::Unwritable;

    int rc = SQLITE_OK;
    const Connection db = openFile(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &rc);
    if (!db)
        return isCorruption(rc) ? Health::Corrupt : Health::Unwritable;
    if (sqlite3_db_readonly(db.get(), "main") == 1)
        return Health::Unwritable;
    // Given up at the time limit; gone before the connection closes.
    const HiveDeadline deadline(db.get(), workLimit());
    for (const auto& step : {quickCheck, ownershipCheck})
        if (const Health health = step(db.get()); health != Health::Ok)
            return health;
    return writeCheck(db.get(), andWrite);
}

} // namespace tintwork
