/*
 * Tests that joinPath and GameState::programFile join a folder and a file name in the same way.
 */
#include "settings/FilePath.h"
#include "settings/GameState.h"

#include <QtTest>

using namespace tintwork;

// The one path joiner, for the program's own files and the system tool's folder.
class TestFilePath : public QObject {
    Q_OBJECT
private slots:
    void join_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        // A '/' is added unless the folder already ends in '/' or '\'. So "C:\Tintwork" gets a
        // forward slash, and an empty folder gives "/Tada.wav".
        QTest::newRow("plain folder") << "/opt/tintwork"
                                      << "/opt/tintwork/Tada.wav";
        QTest::newRow("trailing slash") << "/opt/tintwork/"
                                        << "/opt/tintwork/Tada.wav";
        QTest::newRow("trailing backslash") << "C:\\Tintwork\\"
                                            << "C:\\Tintwork\\Tada.wav";
        QTest::newRow("Windows folder") << "C:\\Tintwork"
                                        << "C:\\Tintwork/Tada.wav";
        QTest::newRow("empty folder") << ""
                                      << "/Tada.wav";
    }
    void join() {
        QFETCH(QString, folder);
        QTEST(joinPath(folder, QStringLiteral("Tada.wav")), "path");
        GameState state;
        state.programDir = folder;
        // programFile on programDir must give exactly the joinPath result.
        QTEST(state.programFile(QStringLiteral("Tada.wav")), "path");
    }
};

QTEST_GUILESS_MAIN(TestFilePath)
#include "test_file_path.moc"
