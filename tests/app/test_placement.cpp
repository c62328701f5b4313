#include "campaign/FrmCongratuation.h"
#include "campaign/SubForm.h"
#include "shell/HelpWindow.h"
#include "shell/MDIForm1.h"
#include "shell/frmAbout.h"
#include "shell/frmSplash.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <functional>

using namespace tintwork;
using test::FakePlatform;

using Opener = std::function<QWidget*(Forms&)>;
Q_DECLARE_METATYPE(Opener)

// Every window on a small screen: the offscreen screen of 800 x 800 at a scale
// factor of 2 is 400 x 400. A window keeps its own size where it fits and is
// reduced where it does not, fixed sizes included, and all of it is on the screen
// (the offscreen platform frames a window with one pixel on each side).
class TestPlacement : public QObject {
    Q_OBJECT

    GameState state;
    FakePlatform fake;
    std::unique_ptr<Forms> forms;

private slots:
    void init() {
        state.editionName = QStringLiteral("Gold");
        state.programDir = qEnvironmentVariable("TW_SOURCE_DIR") + QStringLiteral("/resources");
        state.useHive(Hive::inMemory());
        forms = std::make_unique<Forms>(state, fake.platform);
    }
    void cleanup() { forms.reset(); }

    void windowOnTheScreen_data() {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QSize>("size");
        QTest::newRow("splash") << Opener([](Forms& f) -> QWidget* {
            f.showSplash();
            return f.splash();
        }) << QSize(252, 141);
        QTest::newRow("main window")
            << Opener([](Forms& f) -> QWidget* { return &f.mainWindow(); }) << QSize(305, 300);
        QTest::newRow("about box") << Opener([](Forms& f) -> QWidget* {
            f.mainWindow();
            f.showAbout();
            return f.about();
        }) << QSize(382, 206);
        QTest::newRow("help window, wider and taller than the screen")
            << Opener([](Forms& f) -> QWidget* {
                   f.mainWindow();
                   f.showHelp();
                   return f.help();
               })
            << QSize(398, 398);
        QTest::newRow("congratulation") << Opener([](Forms& f) -> QWidget* {
            f.loadCongratulation();
            return f.congratulation();
        }) << QSize();
        QTest::newRow("entry form, taller than the screen: its fixed size reduced")
            << Opener([](Forms& f) -> QWidget* {
                   f.showEntryForm();
                   return f.entryForm();
               })
            << QSize(348, 398);
    }
    void windowOnTheScreen() {
        QFETCH(Opener, open);
        QFETCH(QSize, size);
        // Guarded: the splash unloads itself once it has been on the screen.
        const QPointer<QWidget> window = open(*forms);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window);
        const QRect area = window->screen()->availableGeometry();
        QCOMPARE(area.size(), QSize(400, 400));
        if (size.isValid())
            QCOMPARE(window->size(), size);
        QVERIFY2(area.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())));
    }
};

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_placement.moc"
