#include "settings/RegistryHive.h"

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

class RegistrySession final : public HiveStoreSession {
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

private:
    enum class Place { Inside, Above, Outside };
    const RegistryHive& store_;
    Key scopeKey_; // held by a writing session, for the flush at its commit
    bool writing_ = false;

    Place placeOf(const QString& key) const;
    // Opens a key of the hive; false when it is missing (or not the hive's).
    bool openKey(const QString& key, REGSAM access, Key& out) const;
    void appendKeysBelow(const QString& key, QStringList& into) const;
    void requireInside(const QString& key, const char* operation) const;
};

RegistrySession::RegistrySession(const RegistryHive& store, HiveSession::Mode mode)
    : store_(store) {
    if (mode != HiveSession::Write || store_.scope().isEmpty())
        return;
    // Proves the key writable before any change, as a writing transaction would.
    // A missing key is left missing: a write never makes one (first run's do).
    const LONG rc = RegOpenKeyExA(store_.root(), ansi(store_.scope()).constData(), 0,
                                  KEY_READ | KEY_WRITE, scopeKey_.out());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        fail(QStringLiteral("cannot open %1 for writing").arg(store_.shown(store_.scope())), rc);
    writing_ = true;
}

void RegistrySession::commit() {
    // The registry keeps each change as it is made; the flush has Windows put them
    // on disk before the program goes on.
    if (!writing_)
        return;
    if (!scopeKey_.get())
        RegOpenKeyExA(store_.root(), ansi(store_.scope()).constData(), 0, KEY_READ | KEY_WRITE,
                      scopeKey_.out());
    if (scopeKey_.get())
        RegFlushKey(scopeKey_.get());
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
    if (!keyExists(path))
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
        if (auto v = value(path, name))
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
        if (!keyExists(store_.scope()))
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
    return std::make_unique<RegistrySession>(*this, mode);
}

} // namespace tintwork
