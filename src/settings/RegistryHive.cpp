#include "settings/RegistryHive.h"

#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QStandardPaths>

#include <windows.h>

#include <algorithm>

namespace tintwork {

namespace {

struct RootName {
    const char* longName;
    const char* shortName;
    HKEY root;
};
const RootName kRoots[] = {
    {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
};

std::string systemMessage(LONG code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = length ? QString::fromWCharArray(text, int(length)).trimmed()
                             : QStringLiteral("registry error %1").arg(code);
    LocalFree(text);
    // The store's own words, as a player sees them: no trailing full stop.
    if (message.endsWith(u'.'))
        message.chop(1);
    return message.toStdString();
}

[[noreturn]] void fail(const QString& what, LONG code) {
    const std::string reason = systemMessage(code);
    throw HiveError(what.toStdString() + ": " + reason, reason);
}

// Every name an enumeration of one key gives, read with
// `next(index, buffer, &length)` (RegEnumValueA or RegEnumKeyExA) until there
// are no more; any other failure is thrown as `failure`.
template <class Next> QStringList enumeratedNames(Next next, const QString& failure) {
    QStringList names;
    for (DWORD i = 0;; ++i) {
        char name[16384]; // the longest value name; key names are shorter
        DWORD length = sizeof name;
        const LONG rc = next(i, name, &length);
        if (rc == ERROR_NO_MORE_ITEMS)
            return names;
        if (rc != ERROR_SUCCESS)
            fail(failure, rc);
        names.append(QString::fromLocal8Bit(name, int(length)));
    }
}

QByteArray ansi(const QString& text) {
    return text.toLocal8Bit();
}

// One open key, closed when it goes.
class Key {
public:
    Key() = default;
    ~Key() {
        if (key_)
            RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The hive's own keys and values (its key and everything below it), as a writing
// session holds them until its commit.
struct Tree {
    struct Entry {
        QString path;
        QList<NamedValue> values; // in the order they were first stored
    };
    QMap<QString, Entry> keys; // by the path in lower case: parents before children
};

QString folded(const QString& path) {
    return path.toLower();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isAtOrBelow(const QString& path, const QString& key) {
    return sameName(path, key) || path.startsWith(key + u'\\', Qt::CaseInsensitive);
}

const NamedValue* findValue(const QList<NamedValue>& values, const QString& name) {
    for (const NamedValue& named : values)
        if (sameName(named.name, name))
            return &named;
    return nullptr;
}

// The unfinished write's record: the whole tree that the commit makes, in one value.
constexpr quint32 kJournalFormat = 1;

QByteArray journalBytes(const Tree& tree) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kJournalFormat << qint32(tree.keys.size());
    for (const Tree::Entry& entry : tree.keys) {
        out << entry.path << qint32(entry.values.size());
        for (const NamedValue& named : entry.values)
            out << named.name << named.value.type << named.value.data;
    }
    return bytes;
}

// Nothing when the bytes are not a record this program wrote.
std::optional<Tree> treeOf(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 format = 0;
    qint32 keyCount = 0;
    in >> format >> keyCount;
    if (format != kJournalFormat || keyCount < 0)
        return std::nullopt;
    Tree tree;
    for (qint32 k = 0; k < keyCount && in.status() == QDataStream::Ok; ++k) {
        Tree::Entry entry;
        qint32 valueCount = 0;
        in >> entry.path >> valueCount;
        for (qint32 v = 0; v < valueCount && in.status() == QDataStream::Ok; ++v) {
            NamedValue named;
            in >> named.name >> named.value.type >> named.value.data;
            entry.values.append(named);
        }
        tree.keys.insert(folded(entry.path), entry);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return tree;
}

// One change of the registry that a commit makes.
struct Change {
    enum Kind { DeleteKey, CreateKey, DeleteValue, SetValue } kind;
    QString key;
    QString name;
    RegValue value;
};

// The hive's lock, shared by every program of this user's session: held by every
// session from its start to its end, so that a session sees no other one's commit
// half made, and two writers take turns. Windows gives up the lock of a program
// that ends, killed or not.
class StoreLock {
public:
    StoreLock(const QString& location, std::chrono::milliseconds limit) {
        const QString name = QStringLiteral("Local\\Tintwork hive ") +
                             QString(location).replace(u'\\', u'/').toLower();
        mutex_ = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(name.utf16()));
        if (!mutex_)
            fail(QStringLiteral("cannot lock %1").arg(location), LONG(GetLastError()));
        const DWORD waited = WaitForSingleObject(mutex_, DWORD(limit.count()));
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            CloseHandle(mutex_);
            throw HiveError(QStringLiteral("cannot open %1: another program holds it")
                                .arg(location)
                                .toStdString(),
                            "another program holds it");
        }
    }
    ~StoreLock() {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    HANDLE mutex_ = nullptr;
};

// A session straight on the registry: every change is made as it is called. Reading
// sessions are of this kind, and so is every session of a hive that is a whole root
// (which is only read). On a hive of its own key it first finishes a commit that a
// program ended in the middle of.
class RegistrySession : public HiveStoreSession {
public:
    RegistrySession(const RegistryHive& store, HiveSession::Mode mode);

    void commit() override;
    bool keyExists(const QString& key) override;
    void createKey(const QString& key) override;
    std::optional<RegValue> value(const QString& key, const QString& name) override;
    void setValue(const QString& key, const QString& name, const RegValue& value) override;
    bool deleteValue(const QString& key, const QString& name) override;
    bool deleteKey(const QString& key) override;
    QList<NamedValue> values(const QString& key) override;
    QStringList keysBelow(const QString& key) override;

protected:
    enum class Place { Inside, Above, Outside };
    const RegistryHive& store_;

    Place placeOf(const QString& key) const;
    // Opens a key of the hive; false when it is missing (or not the hive's).
    bool openKey(const QString& key, REGSAM access, Key& out) const;
    void appendKeysBelow(const QString& key, QStringList& into) const;
    void requireInside(const QString& key, const char* operation) const;

    // The hive's own keys and values as the registry holds them now.
    Tree storedTree();
    // What makes the registry hold `target`.
    QList<Change> changesTo(const Tree& target);
    void make(const Change& change);
    // The unfinished write's record: a value beside the hive's own key, in the key
    // above it, so that no listing of the hive shows it.
    QString journalKey() const;
    QString journalName() const;
    std::optional<QByteArray> journal();
    void writeJournal(const QByteArray& bytes);
    void removeJournal();
    void flush();

private:
    std::optional<StoreLock> lock_;
};

RegistrySession::RegistrySession(const RegistryHive& store, HiveSession::Mode mode)
    : store_(store) {
    if (store_.scope().isEmpty()) {
        if (mode == HiveSession::Write)
            throw HiveError(QStringLiteral("cannot write to %1: it is a whole registry root")
                                .arg(store_.location())
                                .toStdString());
        return;
    }
    lock_.emplace(store_.location(), store_.workLimit());
    // A commit cut short (the program killed, the power gone) is finished before
    // anything is read: the hive holds the whole write or, had it not begun, none.
    try {
        if (const auto bytes = journal()) {
            if (const auto target = treeOf(*bytes))
                for (const Change& change : changesTo(*target))
                    make(change);
            removeJournal();
            flush();
        }
    } catch (const HiveError&) {
        // A reader reads what is there; a writer cannot go on from a half-made commit.
        if (mode == HiveSession::Write)
            throw;
    }
}

void RegistrySession::commit() {
    // Each change was made as it came; the flush has Windows put them on disk.
    if (!store_.scope().isEmpty())
        flush();
}

QString RegistrySession::journalKey() const {
    const qsizetype cut = store_.scope().lastIndexOf(u'\\');
    return cut < 0 ? QString() : store_.scope().left(cut);
}

QString RegistrySession::journalName() const {
    return store_.scope().mid(store_.scope().lastIndexOf(u'\\') + 1) +
           QStringLiteral(" (unfinished write)");
}

std::optional<QByteArray> RegistrySession::journal() {
    Key k;
    if (RegOpenKeyExA(store_.root(), ansi(journalKey()).constData(), 0, KEY_QUERY_VALUE, k.out()) !=
        ERROR_SUCCESS)
        return std::nullopt;
    const QByteArray name = ansi(journalName());
    DWORD size = 0;
    if (RegQueryValueExA(k.get(), name.constData(), nullptr, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    QByteArray bytes(qsizetype(size), '\0');
    const LONG rc = RegQueryValueExA(k.get(), name.constData(), nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(bytes.data()), &size);
    if (rc != ERROR_SUCCESS)
        fail(QStringLiteral("cannot read %1 of %2").arg(journalName(), store_.shown(journalKey())),
             rc);
    bytes.truncate(qsizetype(size));
    return bytes;
}

void RegistrySession::writeJournal(const QByteArray& bytes) {
    Key k;
    LONG rc = RegCreateKeyExA(store_.root(), ansi(journalKey()).constData(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, k.out(), nullptr);
    if (rc == ERROR_SUCCESS)
        rc = RegSetValueExA(k.get(), ansi(journalName()).constData(), 0, REG_BINARY,
                            reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size()));
    if (rc != ERROR_SUCCESS)
        fail(QStringLiteral("cannot write %1 of %2").arg(journalName(), store_.shown(journalKey())),
             rc);
}

void RegistrySession::removeJournal() {
    Key k;
    LONG rc =
        RegOpenKeyExA(store_.root(), ansi(journalKey()).constData(), 0, KEY_SET_VALUE, k.out());
    if (rc == ERROR_SUCCESS)
        rc = RegDeleteValueA(k.get(), ansi(journalName()).constData());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        fail(
            QStringLiteral("cannot delete %1 of %2").arg(journalName(), store_.shown(journalKey())),
            rc);
}

void RegistrySession::flush() {
    Key k;
    if (RegOpenKeyExA(store_.root(), ansi(journalKey()).constData(), 0, KEY_READ, k.out()) ==
        ERROR_SUCCESS)
        RegFlushKey(k.get());
}

Tree RegistrySession::storedTree() {
    Tree tree;
    QStringList paths;
    appendKeysBelow(store_.scope(), paths);
    for (const QString& path : paths)
        tree.keys.insert(folded(path), {path, RegistrySession::values(path)});
    return tree;
}

QList<Change> RegistrySession::changesTo(const Tree& target) {
    const Tree stored = storedTree();
    QList<Change> changes;
    QStringList deleted; // what is below a deleted key goes with it
    for (const Tree::Entry& entry : stored.keys) {
        if (target.keys.contains(folded(entry.path)) ||
            std::any_of(deleted.cbegin(), deleted.cend(),
                        [&](const QString& key) { return isAtOrBelow(entry.path, key); }))
            continue;
        changes.append({Change::DeleteKey, entry.path, {}, {}});
        deleted.append(entry.path);
    }
    for (const Tree::Entry& entry : target.keys) {
        const auto found = stored.keys.constFind(folded(entry.path));
        const QList<NamedValue> before =
            found == stored.keys.cend() ? QList<NamedValue>() : found->values;
        if (found == stored.keys.cend())
            changes.append({Change::CreateKey, entry.path, {}, {}});
        for (const NamedValue& old : before)
            if (!findValue(entry.values, old.name))
                changes.append({Change::DeleteValue, entry.path, old.name, {}});
        for (const NamedValue& named : entry.values) {
            const NamedValue* old = findValue(before, named.name);
            if (!old || old->value != named.value)
                changes.append({Change::SetValue, entry.path, named.name, named.value});
        }
    }
    return changes;
}

void RegistrySession::make(const Change& change) {
    switch (change.kind) {
    case Change::DeleteKey: {
        const LONG rc = RegDeleteTreeA(store_.root(), ansi(change.key).constData());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            fail(QStringLiteral("cannot delete %1").arg(store_.shown(change.key)), rc);
        break;
    }
    case Change::CreateKey:
        RegistrySession::createKey(change.key);
        break;
    case Change::DeleteValue:
        RegistrySession::deleteValue(change.key, change.name);
        break;
    case Change::SetValue:
        RegistrySession::setValue(change.key, change.name, change.value);
        break;
    }
}

RegistrySession::Place RegistrySession::placeOf(const QString& key) const {
    const QString& scope = store_.scope();
    if (scope.isEmpty() || key.compare(scope, Qt::CaseInsensitive) == 0 ||
        key.startsWith(scope + u'\\', Qt::CaseInsensitive))
        return Place::Inside;
    if (key.isEmpty() || scope.startsWith(key + u'\\', Qt::CaseInsensitive))
        return Place::Above;
    return Place::Outside;
}

bool RegistrySession::openKey(const QString& key, REGSAM access, Key& out) const {
    if (placeOf(key) == Place::Outside)
        return false;
    const LONG rc = RegOpenKeyExA(store_.root(), ansi(key).constData(), 0, access, out.out());
    if (rc == ERROR_FILE_NOT_FOUND)
        return false;
    if (rc != ERROR_SUCCESS)
        fail(QStringLiteral("cannot open %1").arg(store_.shown(key)), rc);
    return true;
}

void RegistrySession::requireInside(const QString& key, const char* operation) const {
    if (placeOf(key) != Place::Inside)
        throw HiveError(
            QStringLiteral("cannot %1 %2: only %3 belongs to Tintwork")
                .arg(QLatin1String(operation), store_.shown(key), store_.shown(store_.scope()))
                .toStdString());
}

bool RegistrySession::keyExists(const QString& key) {
    Key k;
    return openKey(normalizeKeyPath(key), KEY_READ, k);
}

void RegistrySession::createKey(const QString& key) {
    const QString path = normalizeKeyPath(key);
    if (placeOf(path) == Place::Outside)
        requireInside(path, "create");
    Key k;
    const LONG rc = RegCreateKeyExA(store_.root(), ansi(path).constData(), 0, nullptr, 0, KEY_READ,
                                    nullptr, k.out(), nullptr);
    if (rc != ERROR_SUCCESS)
        fail(QStringLiteral("cannot create %1").arg(store_.shown(path)), rc);
}

std::optional<RegValue> RegistrySession::value(const QString& key, const QString& name) {
    const QString path = normalizeKeyPath(key);
    Key k;
    if (placeOf(path) != Place::Inside || !openKey(path, KEY_QUERY_VALUE, k))
        return std::nullopt;
    const QByteArray valueName = ansi(name);
    // The ANSI entry point answers text in the code page and its byte count as the
    // program stored it, so a 50-byte slot reads back as 50 bytes.
    for (;;) {
        DWORD type = REG_NONE;
        DWORD size = 0;
        LONG rc = RegQueryValueExA(k.get(), valueName.constData(), nullptr, &type, nullptr, &size);
        if (rc == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (rc != ERROR_SUCCESS)
            fail(QStringLiteral("cannot read %1 of %2").arg(name, store_.shown(path)), rc);
        QByteArray data(qsizetype(size), '\0');
        rc = RegQueryValueExA(k.get(), valueName.constData(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
        if (rc == ERROR_MORE_DATA)
            continue; // changed in between: ask again
        if (rc != ERROR_SUCCESS)
            fail(QStringLiteral("cannot read %1 of %2").arg(name, store_.shown(path)), rc);
        data.truncate(qsizetype(size));
        return RegValue{quint32(type), data};
    }
}

void RegistrySession::setValue(const QString& key, const QString& name, const RegValue& value) {
    const QString path = normalizeKeyPath(key);
    requireInside(path, "write to");
    Key k;
    if (!openKey(path, KEY_SET_VALUE, k))
        throw HiveError(QStringLiteral("cannot write to %1: the key does not exist")
                            .arg(store_.shown(path))
                            .toStdString(),
                        "the key does not exist");
    const LONG rc = RegSetValueExA(k.get(), ansi(name).constData(), 0, value.type,
                                   reinterpret_cast<const BYTE*>(value.data.constData()),
                                   DWORD(value.data.size()));
    if (rc != ERROR_SUCCESS)
        fail(QStringLiteral("cannot write %1 of %2").arg(name, store_.shown(path)), rc);
}

bool RegistrySession::deleteValue(const QString& key, const QString& name) {
    const QString path = normalizeKeyPath(key);
    Key k;
    if (placeOf(path) != Place::Inside || !openKey(path, KEY_SET_VALUE, k))
        return false;
    const LONG rc = RegDeleteValueA(k.get(), ansi(name).constData());
    if (rc == ERROR_FILE_NOT_FOUND)
        return false;
    if (rc != ERROR_SUCCESS)
        fail(QStringLiteral("cannot delete %1 of %2").arg(name, store_.shown(path)), rc);
    return true;
}

bool RegistrySession::deleteKey(const QString& key) {
    QString path = normalizeKeyPath(key);
    switch (placeOf(path)) {
    case Place::Outside:
        return false;
    case Place::Above:
        // Everything the hive holds, never the keys of other programs around it.
        path = store_.scope();
        break;
    case Place::Inside:
        break;
    }
    if (path.isEmpty())
        throw HiveError("cannot delete a whole registry root");
    if (!RegistrySession::keyExists(path))
        return false;
    const LONG rc = RegDeleteTreeA(store_.root(), ansi(path).constData());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        fail(QStringLiteral("cannot delete %1").arg(store_.shown(path)), rc);
    return rc == ERROR_SUCCESS;
}

QList<NamedValue> RegistrySession::values(const QString& key) {
    const QString path = normalizeKeyPath(key);
    QList<NamedValue> result;
    Key k;
    if (placeOf(path) != Place::Inside || !openKey(path, KEY_QUERY_VALUE, k))
        return result;
    const QStringList names = enumeratedNames(
        [&](DWORD i, char* name, DWORD* length) {
            return RegEnumValueA(k.get(), i, name, length, nullptr, nullptr, nullptr, nullptr);
        },
        QStringLiteral("cannot list the values of %1").arg(store_.shown(path)));
    for (const QString& name : names)
        if (auto v = RegistrySession::value(path, name))
            result.append({name, *v});
    return result;
}

void RegistrySession::appendKeysBelow(const QString& key, QStringList& into) const {
    Key k;
    if (!openKey(key, KEY_ENUMERATE_SUB_KEYS, k))
        return;
    into.append(key);
    const QStringList children = enumeratedNames(
        [&](DWORD i, char* name, DWORD* length) {
            return RegEnumKeyExA(k.get(), i, name, length, nullptr, nullptr, nullptr, nullptr);
        },
        QStringLiteral("cannot list the keys of %1").arg(store_.shown(key)));
    for (const QString& child : children)
        appendKeysBelow(key.isEmpty() ? child : key + u'\\' + child, into);
}

QStringList RegistrySession::keysBelow(const QString& key) {
    const QString path = normalizeKeyPath(key);
    QStringList result;
    switch (placeOf(path)) {
    case Place::Outside:
        return result;
    case Place::Inside:
        appendKeysBelow(path, result);
        break;
    case Place::Above: {
        // The keys between the asked one and the hive's own, as parents of what it holds.
        if (!RegistrySession::keyExists(store_.scope()))
            return result;
        const QStringList parts = store_.scope().split(u'\\');
        const int skip = path.isEmpty() ? 0 : int(path.count(u'\\')) + 1;
        for (int n = std::max(skip, 1); n < parts.size(); ++n)
            result.append(QStringList(parts.mid(0, n)).join(u'\\'));
        appendKeysBelow(store_.scope(), result);
        break;
    }
    }
    std::sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return result;
}

// A writing session on the hive's own key: the changes are held here, and reads see
// them, until the commit makes them all. The registry has no transactions, so the
// commit first writes the whole tree it makes as one value (which the registry
// stores whole or not at all), then the changes, then removes that value; a
// program that ends in between leaves the value, and the next session finishes
// the commit from it. A session that ends without a commit changes nothing.
class RegistryWriteSession final : public RegistrySession {
public:
    explicit RegistryWriteSession(const RegistryHive& store);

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
    Tree tree_;

    Tree::Entry* entry(const QString& path);
};

RegistryWriteSession::RegistryWriteSession(const RegistryHive& store)
    : RegistrySession(store, HiveSession::Write) {
    // Proves the keys writable before any change, as a writing transaction would.
    for (const QString& key : {store_.scope(), journalKey()}) {
        Key k;
        const LONG rc =
            RegOpenKeyExA(store_.root(), ansi(key).constData(), 0, KEY_READ | KEY_WRITE, k.out());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            fail(QStringLiteral("cannot open %1 for writing").arg(store_.shown(key)), rc);
    }
    tree_ = storedTree();
}

Tree::Entry* RegistryWriteSession::entry(const QString& path) {
    if (placeOf(path) != Place::Inside)
        return nullptr;
    const auto found = tree_.keys.find(folded(path));
    return found == tree_.keys.end() ? nullptr : &*found;
}

void RegistryWriteSession::commit() {
    const QList<Change> changes = changesTo(tree_);
    if (changes.isEmpty())
        return; // nothing to write: no write to wait for either
    const int steps = int(changes.size()) + 2;
    writeJournal(journalBytes(tree_));
    tellCommitStep(1, steps);
    for (int i = 0; i < changes.size(); ++i) {
        make(changes[i]);
        tellCommitStep(i + 2, steps);
    }
    removeJournal();
    flush();
    tellCommitStep(steps, steps);
}

bool RegistryWriteSession::keyExists(const QString& key) {
    const QString path = normalizeKeyPath(key);
    switch (placeOf(path)) {
    case Place::Inside:
        return entry(path) != nullptr;
    case Place::Above:
        return !tree_.keys.isEmpty() || RegistrySession::keyExists(path);
    case Place::Outside:
        break;
    }
    return false;
}

void RegistryWriteSession::createKey(const QString& key) {
    const QString path = normalizeKeyPath(key);
    switch (placeOf(path)) {
    case Place::Outside:
        requireInside(path, "create");
        break;
    case Place::Above:
        // A key above the hive's own holds nothing of the hive's: made at once.
        RegistrySession::createKey(path);
        break;
    case Place::Inside: {
        const QStringList parts = path.split(u'\\');
        const int scopeParts = int(store_.scope().count(u'\\')) + 1;
        for (int n = scopeParts; n <= parts.size(); ++n) {
            const QString part = QStringList(parts.mid(0, n)).join(u'\\');
            if (!entry(part))
                tree_.keys.insert(folded(part), {part, {}});
        }
        break;
    }
    }
}

std::optional<RegValue> RegistryWriteSession::value(const QString& key, const QString& name) {
    const Tree::Entry* found = entry(normalizeKeyPath(key));
    const NamedValue* named = found ? findValue(found->values, name) : nullptr;
    return named ? std::optional<RegValue>(named->value) : std::nullopt;
}

void RegistryWriteSession::setValue(const QString& key, const QString& name,
                                    const RegValue& value) {
    const QString path = normalizeKeyPath(key);
    requireInside(path, "write to");
    Tree::Entry* found = entry(path);
    if (!found)
        throw HiveError(QStringLiteral("cannot write to %1: the key does not exist")
                            .arg(store_.shown(path))
                            .toStdString(),
                        "the key does not exist");
    for (NamedValue& named : found->values)
        if (sameName(named.name, name)) {
            named.value = value;
            return;
        }
    found->values.append({name, value});
}

bool RegistryWriteSession::deleteValue(const QString& key, const QString& name) {
    Tree::Entry* found = entry(normalizeKeyPath(key));
    return found && found->values.removeIf(
                        [&](const NamedValue& named) { return sameName(named.name, name); }) > 0;
}

bool RegistryWriteSession::deleteKey(const QString& key) {
    QString path = normalizeKeyPath(key);
    switch (placeOf(path)) {
    case Place::Outside:
        return false;
    case Place::Above:
        // Everything the hive holds, never the keys of other programs around it.
        path = store_.scope();
        break;
    case Place::Inside:
        break;
    }
    bool deleted = false;
    for (auto it = tree_.keys.begin(); it != tree_.keys.end();) {
        if (isAtOrBelow(it->path, path)) {
            it = tree_.keys.erase(it);
            deleted = true;
        } else {
            ++it;
        }
    }
    return deleted;
}

QList<NamedValue> RegistryWriteSession::values(const QString& key) {
    const Tree::Entry* found = entry(normalizeKeyPath(key));
    return found ? found->values : QList<NamedValue>();
}

QStringList RegistryWriteSession::keysBelow(const QString& key) {
    const QString path = normalizeKeyPath(key);
    QStringList result;
    switch (placeOf(path)) {
    case Place::Outside:
        return result;
    case Place::Inside:
        for (const Tree::Entry& item : tree_.keys)
            if (isAtOrBelow(item.path, path))
                result.append(item.path);
        break;
    case Place::Above: {
        if (tree_.keys.isEmpty())
            return result;
        const QStringList parts = store_.scope().split(u'\\');
        const int skip = path.isEmpty() ? 0 : int(path.count(u'\\')) + 1;
        for (int n = std::max(skip, 1); n < parts.size(); ++n)
            result.append(QStringList(parts.mid(0, n)).join(u'\\'));
        for (const Tree::Entry& item : tree_.keys)
            result.append(item.path);
        break;
    }
    }
    std::sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return result;
}

} // namespace

std::unique_ptr<RegistryHive> RegistryHive::at(const QString& location) {
    const QStringList parts = normalizeKeyPath(location).split(u'\\', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    for (const RootName& root : kRoots) {
        if (parts[0].compare(QLatin1String(root.longName), Qt::CaseInsensitive) == 0 ||
            parts[0].compare(QLatin1String(root.shortName), Qt::CaseInsensitive) == 0)
            return std::unique_ptr<RegistryHive>(new RegistryHive(
                root.root, QLatin1String(root.longName), QStringList(parts.mid(1)).join(u'\\')));
    }
    return nullptr;
}

QString RegistryHive::location() const {
    return shown(scope_);
}

QString RegistryHive::shown(const QString& key) const {
    return key.isEmpty() ? rootName_ : rootName_ + u'\\' + key;
}

QString RegistryHive::dataFolder() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tintwork");
}

Hive::Health RegistryHive::check(const HiveWrite& andWrite) const {
    try {
        HiveSession session(open(HiveSession::Write));
        if (andWrite)
            andWrite(session);
        session.commit();
        return Hive::Health::Ok;
    } catch (const HiveError&) {
        return Hive::Health::Unwritable;
    }
}

std::unique_ptr<HiveStoreSession> RegistryHive::open(HiveSession::Mode mode) const {
    if (mode == HiveSession::Write && !scope_.isEmpty())
        return std::make_unique<RegistryWriteSession>(*this);
    return std::make_unique<RegistrySession>(*this, mode);
}

} // namespace tintwork
