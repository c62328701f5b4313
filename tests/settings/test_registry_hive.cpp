// What only the hive on the Windows registry has (built and run on Windows only;
// here under Wine): its place below the player's own root, its scope, and the stored
// values as Windows' own ANSI registry calls see them, byte for byte. The behaviour
// that both kinds of store share is the table of test_store, run here on the registry.

#include "settings/GameState.h"
#include "settings/HiveStore.h"
#include "settings/Startup.h"
#include "shell/SystemInfoLookup.h"
#include "support/FakePlatform.h"

#include <QStandardPaths>
#include <QTest>

// After our own headers: windows.h names HKEY_LOCAL_MACHINE as a macro.
#include <windows.h>

using namespace tintwork;

namespace {

const QString kGameLocation = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Tintwork");
// A key of its own for the raw operations, below the player's root.
const QString kTestScope = QStringLiteral("SOFTWARE\\TintworkRegistryTest");
const QString kTestLocation = QStringLiteral("HKEY_CURRENT_USER\\") + kTestScope;
// The record of an unfinished commit to the test's key: beside it, in the key above.
const QString kUnfinished = QStringLiteral("TintworkRegistryTest (unfinished write)");
// An edition no build has, so that a player's own game is never touched.
const QString kEdition = QStringLiteral("RegistryTest");

// What Windows itself answers for a value (RegQueryValueExA), or nothing.
std::optional<RegValue> nativeValue(HKEY root, const QString& key, const QString& name) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, key.toLocal8Bit().constData(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    const QByteArray n = name.toLocal8Bit();
    std::optional<RegValue> result;
    if (RegQueryValueExA(k, n.constData(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        QByteArray data(qsizetype(size), '\0');
        if (RegQueryValueExA(k, n.constData(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                             &size) == ERROR_SUCCESS)
            result = RegValue{quint32(type), data.left(qsizetype(size))};
    }
    RegCloseKey(k);
    return result;
}

void deleteTree(HKEY root, const QString& key) {
    RegDeleteTreeA(root, key.toLocal8Bit().constData());
}

QByteArray slot(const char* text, int size) {
    QByteArray bytes(text);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

} // namespace

class TestRegistryHive : public QObject {
    Q_OBJECT

private slots:
    void init() {
        deleteTree(HKEY_CURRENT_USER, kTestScope);
        RegDeleteKeyValueA(HKEY_CURRENT_USER, "SOFTWARE", kUnfinished.toLatin1().constData());
        deleteTree(HKEY_CURRENT_USER, editionKeyOf(kEdition));
    }
    void cleanup() { init(); }

    void theGameIsKeptBelowThePlayersOwnRoot() {
        QCOMPARE(Hive::defaultLocation(), kGameLocation);
        // The registry's roots by either name, shown by the long one.
        QCOMPARE(Hive(QStringLiteral("HKCU\\SOFTWARE\\Tintwork")).location(), kGameLocation);
        const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QCOMPARE(Hive::dataFolderFor(kGameLocation), local + QStringLiteral("/Tintwork"));
        // A file keeps its own folder.
        QCOMPARE(Hive::dataFolderFor(QStringLiteral("C:/x/hive.sqlite3")), QStringLiteral("C:/x"));
    }

    // The first run's values, as Windows stores them: REG_SZ, 50 bytes through the
    // ANSI calls, the text then NULs; the code in the product key's default value.
    void firstRunValuesAreFiftyByteSlots() {
        GameState state;
        const QString notice = openGame(state, kGameLocation, kEdition, [] { return 7; });
        QVERIFY2(notice.isEmpty(), qPrintable(notice));
        loadGame(state, [] { return 7; });
        const QString edition = editionKeyOf(kEdition);
        QCOMPARE(nativeValue(HKEY_CURRENT_USER, edition, QStringLiteral("SoundEffect")),
                 (RegValue{REG_SZ, slot("TRUE", 50)}));
        QCOMPARE(nativeValue(HKEY_CURRENT_USER, edition, QStringLiteral("Puzzle25")),
                 (RegValue{REG_SZ, slot("25", 50)}));
        const auto code = nativeValue(HKEY_CURRENT_USER, kProductKey, QString());
        QVERIFY(code);
        QCOMPARE(code->type, quint32(REG_SZ));
        QCOMPARE(code->data.size(), 16);
        QCOMPARE(state.settings->ReadInstallationCode(), QString::fromLatin1(code->data.left(15)));
        HiveSession session(*state.hive, HiveSession::Read);
        QCOMPARE(session.values(edition).size(), 31);
    }

    // The hive holds one key and what is below it; a player's other keys are never
    // written or deleted through it.
    void onlyItsOwnKeyBelongsToTheHive() {
        const Hive hive(kTestLocation);
        HiveSession s(hive, HiveSession::Write);
        // A writing session makes no key by itself, not even the hive's own.
        QVERIFY_THROWS_EXCEPTION(HiveError,
                                 s.setValue(kTestScope, QStringLiteral("x"), {REG_SZ, "x"}));
        s.commit();
        QVERIFY(!s.keyExists(kTestScope));
        s.createKey(kTestScope);
        QVERIFY_THROWS_EXCEPTION(HiveError, s.setValue(QStringLiteral("SOFTWARE\\Other"),
                                                       QStringLiteral("x"), {REG_SZ, "x"}));
        QVERIFY_THROWS_EXCEPTION(HiveError, s.createKey(QStringLiteral("SOFTWARE\\Other")));
        QVERIFY(!s.deleteKey(QStringLiteral("SOFTWARE\\Other")));
        QVERIFY(!s.keyExists(QStringLiteral("SOFTWARE\\Other")));
        // Deleting a key above it deletes all the hive holds, and no more.
        QVERIFY(s.deleteKey(QStringLiteral("SOFTWARE")));
        QVERIFY(!s.keyExists(kTestScope));
        QVERIFY(s.keyExists(QStringLiteral("SOFTWARE")));
    }

    // Without a writable registry key the game is played from a copy in memory.
    void anUnwritableKeyGivesACopyInMemory() {
        const Hive hive(kTestLocation);
        {
            HiveSession s(hive, HiveSession::Write);
            s.createKey(kTestScope);
            s.setValue(kTestScope, QStringLiteral("kept"), {REG_SZ, QByteArray("yes\0", 4)});
            s.commit();
        }
        const auto copy = Hive::inMemoryCopyOf(kTestLocation);
        HiveSession s(*copy, HiveSession::Read);
        QCOMPARE(s.value(kTestScope, QStringLiteral("kept")),
                 (RegValue{REG_SZ, QByteArray("yes\0", 4)}));
    }

    // The registry has no transactions: a commit cut short (here by a hook that
    // throws after its second write, where a kill or a power cut would end it) is
    // finished by the next session, from the record that the commit wrote first.
    void anUnfinishedCommitIsFinishedByTheNextSession() {
        const Hive hive(kTestLocation);
        const auto text = [](const char* t) { return RegValue{REG_SZ, QByteArray(t, 2)}; };
        {
            HiveSession s(hive, HiveSession::Write);
            s.createKey(kTestScope);
            s.setValue(kTestScope, QStringLiteral("a"), text("1"));
            s.setValue(kTestScope, QStringLiteral("b"), text("1"));
            s.commit();
        }
        setCommitStepHook([](int step, int) {
            if (step == 2)
                throw HiveError("cut short");
        });
        {
            HiveSession s(hive, HiveSession::Write);
            s.setValue(kTestScope, QStringLiteral("a"), text("2"));
            s.setValue(kTestScope, QStringLiteral("b"), text("2"));
            QVERIFY_THROWS_EXCEPTION(HiveError, s.commit());
        }
        setCommitStepHook(nullptr);
        // Half made, with its record beside it.
        QCOMPARE(nativeValue(HKEY_CURRENT_USER, kTestScope, QStringLiteral("a")), text("2"));
        QCOMPARE(nativeValue(HKEY_CURRENT_USER, kTestScope, QStringLiteral("b")), text("1"));
        QVERIFY(nativeValue(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE"), kUnfinished));

        HiveSession s(hive, HiveSession::Read);
        QCOMPARE(s.value(kTestScope, QStringLiteral("b")), text("2"));
        QCOMPARE(nativeValue(HKEY_CURRENT_USER, kTestScope, QStringLiteral("b")), text("2"));
        QVERIFY(!nativeValue(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE"), kUnfinished));
        // Nor does a listing of the hive ever show the record.
        QCOMPARE(s.values(QStringLiteral("SOFTWARE")).size(), 0);
    }

    // The about box asks Windows' own HKEY_LOCAL_MACHINE for the tool.
    void theSystemToolIsLookedUpInTheMachinesRegistry() {
        const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
        deleteTree(HKEY_LOCAL_MACHINE, key);
        test::FakeSystemNames names; // knows of no tool
        const auto game = Hive::inMemory();
        const KeyLookup lookup(game.get(), names);
        QCOMPARE(lookup.systemInfoProgram(), std::nullopt);

        HKEY k = nullptr;
        QCOMPARE(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.toLatin1().constData(), 0, nullptr, 0,
                                 KEY_SET_VALUE, nullptr, &k, nullptr),
                 LONG(ERROR_SUCCESS));
        const char path[] = "C:\\tools\\msinfo32.exe";
        RegSetValueExA(k, "PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
        RegCloseKey(k);
        QCOMPARE(lookup.systemInfoProgram(), std::optional<QString>(QString::fromLatin1(path)));
        deleteTree(HKEY_LOCAL_MACHINE, key);
    }
};

QTEST_GUILESS_MAIN(TestRegistryHive)
#include "test_registry_hive.moc"
