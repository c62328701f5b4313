/*
 * Converts registry type numbers to and from names and normalizes key paths. Hive and HiveSession
 * forward every call to the HiveStore that hiveStoreAt picks for a location, or that is handed in.
 * The default memoryCopy copies a store key by key through two sessions. A process-wide hook, null
 * unless set, is told each step of a commit.
 */
#include "settings/Hive.h"

#include "settings/HiveLocation.h"
#include "settings/SqliteHive.h"

namespace tintwork {

QString regTypeName(quint32 type) {
    switch (type) {
    case REG_NONE:
        return QStringLiteral("REG_NONE");
    case REG_SZ:
        return QStringLiteral("REG_SZ");
    case REG_EXPAND_SZ:
        return QStringLiteral("REG_EXPAND_SZ");
    case REG_BINARY:
        return QStringLiteral("REG_BINARY");
    case REG_DWORD:
        return QStringLiteral("REG_DWORD");
    case REG_MULTI_SZ:
        return QStringLiteral("REG_MULTI_SZ");
    default:
        // Unknown types keep their number: 11 gives "REG_TYPE_11", which regTypeFromName reads
        // back.
        return QStringLiteral("REG_TYPE_%1").arg(type);
    }
}

std::optional<quint32> regTypeFromName(const QString& name) {
    // Case is ignored, so "reg_sz" gives 1.
    for (quint32 t : {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ})
        if (name.compare(regTypeName(t), Qt::CaseInsensitive) == 0)
            return t;
    static const QString prefix = QStringLiteral("REG_TYPE_");
    if (name.startsWith(prefix, Qt::CaseInsensitive)) {
        bool ok = false;
        // Empty or non-numeric text after the prefix, as in "REG_TYPE_" alone, fails and gives
        // nothing.
        const uint t = name.mid(prefix.size()).toUInt(&ok);
        if (ok)
            return t;
    }
    return std::nullopt;
}

QString normalizeKeyPath(const QString& key) {
    // "\\SOFTWARE\\\\Tintwork\\" becomes "SOFTWARE\\Tintwork"; the letters' case is kept.
    return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

Hive::Hive(const QString& location) : store_(hiveStoreAt(location)) {}

Hive::Hive(std::unique_ptr<HiveStore> store) : store_(std::move(store)) {}

Hive::~Hive() = default;

std::unique_ptr<Hive> Hive::inMemory() {
    return std::make_unique<Hive>(SqliteHive::inMemory());
}

std::unique_ptr<Hive> Hive::inMemoryCopyOf(const QString& location) {
    // The location's own kind of store makes the copy, so a kind may override memoryCopy.
    return std::make_unique<Hive>(hiveStoreAt(location)->memoryCopy());
}

QString Hive::location() const {
    return store_->location();
}

bool Hive::isInMemory() const {
    return store_->isInMemory();
}

QString Hive::defaultLocation() {
    return defaultHiveLocation();
}

QString Hive::dataFolderFor(const QString& location) {
    return hiveStoreAt(location)->dataFolder();
}

Hive::Health Hive::check(const HiveWrite& andWrite) const {
    return store_->check(andWrite);
}

void Hive::setWorkLimit(std::chrono::milliseconds limit) {
    store_->setWorkLimit(limit);
}

std::unique_ptr<HiveStore> HiveStore::memoryCopy() const {
    std::unique_ptr<SqliteHive> copy = SqliteHive::inMemory();
    try {
        HiveSession from(open(HiveSession::Read));
        HiveSession to(copy->open(HiveSession::Write));
        // An empty key lists every key, parents first. Each key is created before its values are
        // set, since setValue needs the key to exist.
        for (const QString& key : from.keysBelow(QString())) {
            to.createKey(key);
            for (const NamedValue& named : from.values(key))
                to.setValue(key, named.name, named.value);
        }
        // One commit stores the whole copy; any HiveError before it leaves the copy unusable and
        // falls to the catch.
        to.commit();
    } catch (const HiveError&) {
        // What cannot be read leaves the copy empty, as an unreadable file would.
        return SqliteHive::inMemory();
    }
    return copy;
}

namespace {
CommitStepHook commitStepHook = nullptr;
} // namespace

void setCommitStepHook(CommitStepHook hook) {
    commitStepHook = hook;
}

void tellCommitStep(int step, int steps) {
    // With no hook set, nothing happens.
    if (commitStepHook)
        commitStepHook(step, steps);
}

// The store's session opens here, so a writing session on a store that refuses writes throws
// HiveError from this constructor.
HiveSession::HiveSession(const Hive& hive, Mode mode) : session_(hive.store().open(mode)) {}

HiveSession::HiveSession(std::unique_ptr<HiveStoreSession> session)
    : session_(std::move(session)) {}

HiveSession::~HiveSession() = default;

void HiveSession::commit() {
    session_->commit();
}

bool HiveSession::keyExists(const QString& key) {
    return session_->keyExists(key);
}

void HiveSession::createKey(const QString& key) {
    session_->createKey(key);
}

std::optional<RegValue> HiveSession::value(const QString& key, const QString& name) {
    return session_->value(key, name);
}

void HiveSession::setValue(const QString& key, const QString& name, const RegValue& value) {
    session_->setValue(key, name, value);
}

bool HiveSession::deleteValue(const QString& key, const QString& name) {
    return session_->deleteValue(key, name);
}

bool HiveSession::deleteKey(const QString& key) {
    return session_->deleteKey(key);
}

QList<NamedValue> HiveSession::values(const QString& key) {
    return session_->values(key);
}

QStringList HiveSession::keysBelow(const QString& key) {
    return session_->keysBelow(key);
}

} // namespace tintwork
