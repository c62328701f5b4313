/*
 * Drives the About box against a FakePlatform that records message boxes and launched programs and
 * reports a chosen system-information program name. Each test gets a fresh in-memory Hive and a
 * new Forms built on it. Values are planted with store, then read back through frmAbout's
 * GetKeyValue or consumed by StartSysInfo, which is reached directly or through the System Info
 * button. The data tables fix GetKeyValue's trimming, size and type rules and the order in which
 * StartSysInfo tries its sources before it falls back to the unavailable message.
 */
#include "shell/SystemInfoLookup.h"
#include "shell/frmAbout.h"
#include "support/FakePlatform.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tintwork;
using test::FakePlatform;

// QTest columns need a registered metatype. An empty optional in a row means that no value is
// stored at all.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// This is the expected text of the single message box shown whenever no program can be started.
const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");
const QString kKey = QStringLiteral("SOFTWARE\\Test\\Key");

// Each call opens its own write session, creates the key if needed, sets one typed value and
// commits, so the value is visible to the Forms under test.
void store(const Hive& hive, const QString& key, const QString& name, quint32 type,
           const QByteArray& data) {
    HiveSession session(hive, HiveSession::Write);
    session.createKey(key);
    session.setValue(key, name, {type, data});
    session.commit();
}

// Appends the terminating NUL that stored REG_SZ text carries.
QByteArray sz(const char* text) {
    return QByteArray(text) + '\0';
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT

    GameState state;
    FakePlatform fake;
    std::unique_ptr<Forms> forms;

    // A missing label yields a placeholder that names it, so a comparison fails with a readable
    // message instead of dereferencing null.
    QString labelText(QWidget* w, const char* name) {
        auto* label = w->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }

private slots:
    // The Hive is replaced before Forms is rebuilt, so each test sees an empty store. The launcher
    // succeeds unless a row says otherwise.
    void init() {
        state.editionName = QStringLiteral("Demo");
        state.useHive(Hive::inMemory());
        fake.messageBox.shown.clear();
        fake.launcher.started.clear();
        fake.launcher.result = true;
        fake.names.sysInfo.clear();
        forms = std::make_unique<Forms>(state, fake.platform);
    }
    // Drops any About box that a test left open through Forms before the next init runs.
    void cleanup() { forms.reset(); }

    void load() {
        frmAbout about(*forms);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Tintwork"));
        QCOMPARE(labelText(&about, "lblVersion"), QStringLiteral("Version 3.3.2 (Demo)"));
        QVERIFY(labelText(&about, "lblDescription").startsWith(QStringLiteral("Copyright")));
        auto* disclaimer = about.findChild<QLabel*>(QStringLiteral("lblDisclaimer"));
        QVERIFY(disclaimer->text().contains(QStringLiteral("copyright")));
        QCOMPARE(disclaimer->palette().color(QPalette::WindowText), QColor(192, 0, 0));
        auto* ok = about.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        QCOMPARE(about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(),
                 QStringLiteral("&System Info..."));
        QVERIFY(!about.isModal());
        // 5730 / 15 by 3090 / 15 gives 382 by 206 pixels after integer division.
        QCOMPARE(about.size(), QSize(5730 / 15, 3090 / 15));
        QVERIFY(!about.findChild<QLabel*>(QStringLiteral("Command1"))->pixmap().isNull());
        QVERIFY(!about.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
    }

    // Enter and Esc close the box; About afterwards loads it afresh.
    void closeKeys_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void closeKeys() {
        QFETCH(int, key);
        forms->showAbout();
        QPointer<frmAbout> first = forms->about();
        QVERIFY(first && first->isVisible());
        forms->showAbout(); // brought forward, not a second box
        QCOMPARE(forms->about(), first.data());
        // The key goes to the box itself. Forms forgets the box at once, but the widget is deleted
        // only later, hence the waiting check on the QPointer.
        QTest::keyClick(first, Qt::Key(key));
        QVERIFY(!forms->about());
        QTRY_VERIFY(!first);
        QVERIFY(fake.messageBox.shown.isEmpty());
        forms->showAbout();
        QVERIFY(forms->about());
        QCOMPARE(labelText(forms->about(), "lblVersion"), QStringLiteral("Version 3.3.2 (Demo)"));
    }

    void getKeyValue_data() {
        QTest::addColumn<quint32>("root");
        QTest::addColumn<quint32>("type");
        QTest::addColumn<std::optional<QByteArray>>("data"); // nothing: no value stored
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("text");

        const quint32 hklm = kMachineKeyRoot;
        using Data = std::optional<QByteArray>;
        // GetKeyValue is asked for "value" while "Value" is stored, so the name match ignores
        // letter case. Only a single trailing NUL is dropped.
        QTest::newRow("text ending in NUL loses it")
            << hklm << quint32(REG_SZ) << Data(sz("/usr/bin/tool")) << true << "/usr/bin/tool";
        QTest::newRow("text without NUL keeps all")
            << hklm << quint32(REG_SZ) << Data("abc") << true << "abc";
        QTest::newRow("only one NUL is trimmed")
            << hklm << quint32(REG_SZ) << Data(QByteArray("abc\0\0", 5)) << true
            << QString::fromLatin1("abc\0", 4);
        // The 1024-byte limit counts the NUL: 1023 letters plus a NUL fit, while 1024 letters plus
        // a NUL fail and leave the text empty.
        QTest::newRow("1024 bytes fit")
            << hklm << quint32(REG_SZ) << Data(QByteArray(1023, 'a') + '\0') << true
            << QString(1023, u'a');
        QTest::newRow("1025 bytes do not")
            << hklm << quint32(REG_SZ) << Data(QByteArray(1024, 'a') + '\0') << false << "";
        QTest::newRow("empty value")
            << hklm << quint32(REG_SZ) << Data(QByteArray()) << false << "";
        // The little-endian bytes 1f 00 01 00 make 0x0001001F, shown as &h followed by hex digits
        // without leading zeros.
        QTest::newRow("REG_DWORD") << hklm << quint32(REG_DWORD)
                                   << Data(QByteArray("\x1f\x00\x01\x00", 4)) << true << "&h1001F";
        // An unhandled type still reports found but leaves the caller's text as it was. Only
        // values under kMachineKeyRoot are ever found.
        QTest::newRow("other type leaves the text")
            << hklm << quint32(REG_BINARY) << Data("xyz") << true << "before";
        QTest::newRow("no such value") << hklm << quint32(REG_SZ) << Data() << false << "";
        QTest::newRow("other root")
            << quint32(0x80000001) << quint32(REG_SZ) << Data(sz("x")) << false << "";
    }
    void getKeyValue() {
        QFETCH(quint32, root);
        QFETCH(quint32, type);
        QFETCH(std::optional<QByteArray>, data);
        QFETCH(bool, found);
        QFETCH(QString, text);
        // With no data, a different name is stored, so the key exists but the requested value does
        // not.
        if (data)
            store(*state.hive, kKey, QStringLiteral("Value"), type, *data);
        else
            store(*state.hive, kKey, QStringLiteral("Other"), REG_SZ, sz("x"));
        frmAbout about(*forms);
        QString value = QStringLiteral("before");
        QCOMPARE(about.GetKeyValue(root, kKey, QStringLiteral("value"), value), found);
        QCOMPARE(value, text);
        QVERIFY(fake.messageBox.shown.isEmpty());
    }

    // Opening a key asks for write access, which a read-only hive file cannot give.
    void getKeyValueNeedsWritableHive() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hive.sqlite3"));
        state.useHive(std::make_unique<Hive>(path));
        store(*state.hive, kKey, QStringLiteral("Value"), REG_SZ, sz("text"));
        frmAbout about(*forms);
        QString value;
        QVERIFY(about.GetKeyValue(kMachineKeyRoot, kKey, QStringLiteral("Value"), value));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        // Once the file loses write access, the lookup fails and empties the text. StartSysInfo
        // then launches nothing and shows one message, even though the system's program is named.
        QVERIFY(!about.GetKeyValue(kMachineKeyRoot, kKey, QStringLiteral("Value"), value));
        QCOMPARE(value, QString());
        fake.names.sysInfo = QStringLiteral("/usr/bin/hardinfo");
        about.StartSysInfo();
        QVERIFY(fake.launcher.started.isEmpty());
        QCOMPARE(fake.messageBox.shown.size(), 1);
        // Write access is given back before the temporary folder is removed.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void startSysInfo_data() {
        QTest::addColumn<std::optional<QByteArray>>("pathValue");   // first key's PATH
        QTest::addColumn<std::optional<QByteArray>>("folderValue"); // second key's MSINFO
        QTest::addColumn<bool>("toolInFolder");
        QTest::addColumn<QString>("osProgram");
        QTest::addColumn<bool>("launcherStarts");
        QTest::addColumn<QString>("started"); // "<folder>" stands for the temporary folder

        using Data = std::optional<QByteArray>;
        const Data none;
        const Data folder("<folder>");
        // Search order: the first key's value is launched as stored, without checking that it
        // exists. Otherwise the second key's folder is used, but only if MSINFO32.EXE is there.
        // The system's program comes last.
        QTest::newRow("first key, started untested")
            << Data(sz("/opt/si/tool")) << none << false << "" << true << "/opt/si/tool";
        QTest::newRow("first key before second")
            << Data(sz("/opt/si/tool")) << folder << true << "" << true << "/opt/si/tool";
        QTest::newRow("path with spaces kept whole")
            << Data(sz("/opt/my tools/sys info")) << none << false << "" << true
            << "/opt/my tools/sys info";
        QTest::newRow("second key, tool in folder")
            << none << folder << true << "" << true << "<folder>/MSINFO32.EXE";
        QTest::newRow("second key, no tool in folder")
            << none << folder << false << "" << true << "";
        QTest::newRow("neither key") << none << none << false << "" << true << "";
        // An empty first value stops the search even though the folder would serve. An over-long
        // first value of 1100 bytes counts as absent and lets the second key serve.
        QTest::newRow("empty first value ends the search")
            << Data(QByteArray()) << folder << true << "" << true << "";
        QTest::newRow("first value too long, second serves")
            << Data(QByteArray(1100, 'a')) << folder << true << "" << true
            << "<folder>/MSINFO32.EXE";
        QTest::newRow("program cannot be started")
            << Data(sz("/nonexistent/tool")) << none << false << "" << false << "";
        QTest::newRow("the system's program")
            << none << none << false << "/usr/bin/hardinfo" << true << "/usr/bin/hardinfo";
        QTest::newRow("a value set by hand wins")
            << Data(sz("/opt/mine")) << none << false << "/usr/bin/hardinfo" << true << "/opt/mine";
    }
    void startSysInfo() {
        QFETCH(std::optional<QByteArray>, pathValue);
        QFETCH(std::optional<QByteArray>, folderValue);
        QFETCH(bool, toolInFolder);
        QFETCH(QString, osProgram);
        QFETCH(bool, launcherStarts);
        QFETCH(QString, started);

        QTemporaryDir dir;
        const QString folder = dir.path();
        if (toolInFolder) {
            // An empty file is enough, since only its presence in the folder is tested.
            QFile tool(folder + QStringLiteral("/MSINFO32.EXE"));
            QVERIFY(tool.open(QIODevice::WriteOnly));
        }
        if (pathValue)
            store(*state.hive, kSysInfoKey, kSysInfoValue, REG_SZ, *pathValue);
        if (folderValue) {
            QByteArray data = *folderValue;
            // The placeholder is swapped for the real temporary path in both the stored data and
            // the expected launch.
            data.replace("<folder>", folder.toLocal8Bit());
            store(*state.hive, kSysInfoFolderKey, kSysInfoFolderValue, REG_SZ, data + '\0');
        }
        fake.names.sysInfo = osProgram;
        fake.launcher.result = launcherStarts;
        started.replace(QStringLiteral("<folder>"), folder);

        frmAbout about(*forms);
        about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->click();

        const bool shouldStart = !started.isEmpty() && launcherStarts;
        if (shouldStart) {
            QCOMPARE(fake.launcher.started, QStringList{started});
            QVERIFY(fake.messageBox.shown.isEmpty());
        } else {
            // A refused launch may still have been recorded, so up to one attempt is allowed here.
            QVERIFY(fake.launcher.started.size() <= 1);
            QCOMPARE(fake.messageBox.shown.size(), 1);
            QCOMPARE(fake.messageBox.shown[0].text, kUnavailable);
            QCOMPARE(fake.messageBox.shown[0].style, mb::OkOnly);
            QCOMPARE(fake.messageBox.shown[0].title, QStringLiteral("Tintwork"));
        }
    }
};

QTEST_MAIN(TestAbout)
#include "test_about.moc"
