/*
 * Drives HelpWindow both directly and through Forms. topics loads a small help file and checks the
 * topic list and the text shown for the selected row. openedByForms has Forms::showHelp find the
 * shipped file under state.programDir and keep a single window open. missingFile checks the
 * message box shown when no help file is there, which FakePlatform records in its shown list.
 */
#include "shell/HelpWindow.h"
#include "support/FakePlatform.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace tintwork;
using test::FakePlatform;

class TestHelpWindow : public QObject {
    Q_OBJECT

    GameState state;
    FakePlatform fake;
    std::unique_ptr<Forms> forms;
    const QString source = qEnvironmentVariable("TW_SOURCE_DIR");

private slots:
    void init() {
        state.editionName = QStringLiteral("Demo");
        state.useHive(Hive::inMemory());
        // The record of shown boxes is cleared and Forms is rebuilt before each test, so one
        // test's window or messages can't carry into the next.
        fake.messageBox.shown.clear();
        forms = std::make_unique<Forms>(state, fake.platform);
    }
    void cleanup() { forms.reset(); }

    void topics() {
        HelpWindow help(*forms);
        // An empty string from load means the file was read without a problem.
        QCOMPARE(help.load(source + QStringLiteral("/tests/shell/data/help_small.HLP")), QString());
        auto* list = help.findChild<QListWidget*>(QStringLiteral("topics"));
        auto* text = help.findChild<QTextBrowser*>(QStringLiteral("text"));
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("First steps"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("Last topic"));
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(text->toPlainText().contains(QStringLiteral("Click a tile to select it.")));
        QVERIFY(!text->toPlainText().contains(QStringLiteral("not shown")));

        // Selecting another row replaces the text with that topic's blocks, and list items are
        // rendered as HTML list elements.
        list->setCurrentRow(1);
        const QString keys = text->toPlainText();
        QVERIFY2(keys.contains(QStringLiteral("F1: opens help in a window.")), qPrintable(keys));
        QVERIFY(text->toHtml().contains(QStringLiteral("<li")));
        QVERIFY(!keys.contains(QStringLiteral("Click a tile")));
    }

    // Online Help and F1 open the topics of the help file in the program's folder.
    void openedByForms() {
        state.programDir = source + QStringLiteral("/resources");
        forms->showHelp();
        QVERIFY(fake.messageBox.shown.isEmpty());
        HelpWindow* help = forms->help();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("Tintwork Help Topics"));
        QVERIFY(help->findChild<QListWidget*>(QStringLiteral("topics"))->count() >= 6);
        // A second showHelp reuses the window that is already open, and closing that window makes
        // forms->help() null again.
        forms->showHelp();
        QCOMPARE(forms->help(), help);
        help->close();
        QVERIFY(!forms->help());
    }

    void missingFile() {
        QTemporaryDir empty;
        // The program folder is an empty temporary folder, so there is no help file. showHelp then
        // shows one Exclamation box naming the file and opens no window.
        state.programDir = empty.path();
        forms->showHelp();
        QVERIFY(!forms->help());
        QCOMPARE(fake.messageBox.shown.size(), 1);
        const auto& shown = fake.messageBox.shown[0];
        QVERIFY2(shown.text.contains(QStringLiteral("TWKHELPFORDEMO.HLP")), qPrintable(shown.text));
        QVERIFY(shown.text.contains(QStringLiteral("could not be found")));
        QCOMPARE(shown.style, mb::Exclamation);
    }
};

QTEST_MAIN(TestHelpWindow)
#include "test_helpwindow.moc"
