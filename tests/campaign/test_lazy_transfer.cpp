// The transfer module is loaded by the first request and not before; a module that
// cannot be loaded is told to the player. This test program links no libcurl, so
// the process's own map shows when the module brings it in.
#include "campaign/LazyTransfer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace tintwork;

namespace {

// Whether libcurl is in the process: on Linux its shared library, on Windows
// the transfer module it is linked into.
bool libcurlMapped() {
#ifdef Q_OS_WIN
    return GetModuleHandleW(L"tintwork-transfer.dll") != nullptr;
#else
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcurl");
#endif
}

QString refusal(LazyTransfer& transfer, const QString& operation) {
    try {
        transfer.execute(operation);
    } catch (const TransferError& error) {
        return error.description();
    }
    return QString();
}

} // namespace

class TestLazyTransfer : public QObject {
    Q_OBJECT
private slots:
    void missingModuleIsToldAndNothingRuns() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tintwork-transfer"));
        LazyTransfer transfer(nullptr, path);
        const QString text = refusal(transfer, QStringLiteral("PUT a.csv b.csv"));
        QVERIFY2(text.contains(QStringLiteral("cannot be loaded")), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
        QVERIFY(!transfer.moduleLoaded());
        QVERIFY(!transfer.StillExecuting());
        QCOMPARE(transfer.ResponseInfo(), QString());
    }

    // The module's own refusal comes through as the transfer's.
    void firstRequestLoadsTheModule() {
        QVERIFY(!libcurlMapped());
        LazyTransfer transfer(nullptr, qEnvironmentVariable("TW_BUILD_DIR") + "/tintwork-transfer");
        QTemporaryDir dir;
        transfer.setSettingsFile(dir.filePath(QStringLiteral("campaign.ini")));
        QVERIFY(!transfer.moduleLoaded());
        QVERIFY(!libcurlMapped());
        const QString text = refusal(transfer, QStringLiteral("PUT a.csv b.csv"));
        QVERIFY2(text.contains(QStringLiteral("campaign.ini\" is missing")), qPrintable(text));
        QVERIFY(transfer.moduleLoaded());
        QVERIFY(libcurlMapped());
        QVERIFY(!transfer.StillExecuting());
    }
};

QTEST_GUILESS_MAIN(TestLazyTransfer)
#include "test_lazy_transfer.moc"
