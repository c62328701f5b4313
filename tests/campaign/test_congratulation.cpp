// The congratulation, brought up by the board and on its own.
#include "campaign/FrmCongratuation.h"
#include "game/Board.h"
#include "support/WindowsFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace tintwork;

class TestCongratulation : public QObject, test::WindowsFixture {
    Q_OBJECT

private slots:
    // A new fixture for every test function, so a dialog loaded in one test does not carry over
    // into the next.
    void init() { start(); }
    void cleanup() { stop(); }

    void playerCompletionBringsCongratulationOnce() {
        // Prepares the board so that clicking tiles 6 and 11 completes it, as the check after
        // those two clicks expects.
        test::nearlySolve(s, homeCell, 6, 11);
        board().layoutBoard();
        clickTile(6);
        clickTile(11);
        QVERIFY(forms->congratulation());
        FrmCongratuation* first = forms->congratulation();
        // No only hides the dialog; the pointer kept in first is compared later to show that the
        // same object is reused.
        first->CmdNo->click();
        QVERIFY(first->isHidden());
        // Two more pairs of clicks undo and redo the completion; the dialog must be neither
        // created anew nor shown again.
        clickTile(6);
        clickTile(11); // broken and rebuilt: the dialog is still loaded
        clickTile(6);
        clickTile(11);
        QCOMPARE(forms->congratulation(), first);
        QVERIFY(first->isHidden());
    }

    // Esc does nothing in the congratulation: it has no Cancel, and it stays
    // loaded until the board's unload.
    void escapeKeepsTheCongratulation() {
        s.editionName = QStringLiteral("Gold");
        forms->loadCongratulation();
        const QPointer<FrmCongratuation> dialog = forms->congratulation();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Esc goes first to the Yes button, then to the dialog itself; after each, deferred
        // deletions are flushed, so a deleteLater would have cleared the QPointer.
        QTest::keyClick(dialog->CmdYes, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog);
        QCOMPARE(forms->congratulation(), dialog.data());
        QVERIFY(dialog->isVisible());
        // Neither key press opened the entry form.
        QVERIFY(!forms->entryForm());
    }

    void congratulationEditions_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<bool>("yesVisible");
        QTest::addColumn<QString>("noCaption");
        QTest::addColumn<QString>("lastLine");
        // Demo hides Yes and renames No to Close; every other edition, lower-case "demo" included,
        // shows both buttons.
        QTest::newRow("Demo") << "Demo" << false << "&Close"
                              << "developer at 'support@tintwork.example'.";
        QTest::newRow("demo is another edition") << "demo" << true << "&No"
                                                 << "Do you like to joint monthly campaign?";
        QTest::newRow("Gold") << "Gold" << true << "&No"
                              << "Do you like to joint monthly campaign?";
    }
    void congratulationEditions() {
        QFETCH(QString, edition);
        QFETCH(bool, yesVisible);
        QFETCH(QString, noCaption);
        QFETCH(QString, lastLine);
        s.editionName = edition;
        forms->loadCongratulation();
        FrmCongratuation* dialog = forms->congratulation();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Checking"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->CmdYes->isVisible(), yesVisible);
        QCOMPARE(dialog->CmdNo->text(), noCaption);
        // What the player reads: the label's lines.
        const QStringList lines = dialog->LblMessage->text().split(u'\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("Congratuation."));
        QCOMPARE(lines[1], QStringLiteral("You have completed this set of Tintwork."));
        QCOMPARE(lines[2],
                 yesVisible ? QString()
                            : QStringLiteral("If you are interested, please contact our program"));
        QCOMPARE(lines[3], lastLine);
        QVERIFY(dialog->LblMessage->isVisible());
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // The applause reaches the fake sound only after the dialog comes up, so the check retries
        // until the file is listed.
        QTRY_VERIFY(fake->sound.files().contains(QStringLiteral("Applause.wav")));
        // The focus lands on Yes when it is shown, otherwise on the No button captioned Close.
        QCOMPARE(QApplication::focusWidget(), yesVisible ? dialog->CmdYes : dialog->CmdNo);
        // A second load must keep the same dialog instead of building another one.
        forms->loadCongratulation(); // already loaded: nothing
        QCOMPARE(forms->congratulation(), dialog);
    }

    // With the sound switched off the dialog comes up without its applause.
    void applauseSilentWithSoundOff() {
        // Triggering the menu entry switches the sound off; the check confirms this before the
        // dialog loads.
        board().mnuSoundEffect->trigger();
        QVERIFY(!board().soundOn());
        s.editionName = QStringLiteral("Gold");
        forms->loadCongratulation();
        FrmCongratuation* dialog = forms->congratulation();
        dialog->activateWindow();
        // The activation has run once the focus is on Yes.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->CmdYes));
        QCOMPARE(fake->sound.files(), QStringList());
    }
};

// Runs with a full QApplication, since these tests show widgets and wait for window activation.
QTEST_MAIN(TestCongratulation)
#include "test_congratulation.moc"
