// The entry form: its design state, CheckEntry, activation, Cancel and the
// close box, and what Submit writes before any upload.
#include "EntryFormFixture.h"
#include "campaign/SubForm.h"
#include "settings/Startup.h"
#include "shell/PlatformServices.h"
#include "support/FakePlatform.h"
#include "support/GameFixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tintwork;

// Each test gets a freshly opened entry form from init, and cleanup closes it, so no entries or
// window state carry over from one test to the next.
class TestSubForm : public QObject, test::EntryFormFixture {
    Q_OBJECT
    QPushButton* submit() { return control<QPushButton>("CmdSubmit"); }

    // age and income are combo box indexes: -1 leaves no choice made, which is how the rows "no
    // age" and "no income" leave those fields blank.
    void fill(const QString& name, const QString& email, const QString& country, int age,
              int income, const QString& occupation) {
        text("TxtFullname")->setText(name);
        text("TxtEmailAccount")->setText(email);
        text("TxtCountry")->setText(country);
        control<QComboBox>("CmbAge")->setCurrentIndex(age);
        control<QComboBox>("CmbIncome")->setCurrentIndex(income);
        text("TxtOccupation")->setText(occupation);
    }
    // Index 2 selects "26 to 40" and "US$2,001 to US$3,000", the values submitWritesTheRecord
    // expects to find in the record.
    void fillAll() {
        fill(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.org"), QStringLiteral("Canada"),
             2, 2, QStringLiteral("Teacher"));
    }
private slots:
    void init() { QVERIFY(openForm()); }
    void cleanup() { closeForms(); }

    void opensInItsDesignState() {
        QCOMPARE(form().windowTitle(), QStringLiteral("Entry Form - Gold"));
        // Twips at 15 to a pixel: 5220 / 15 = 348 and 6090 / 15 = 406.
        QCOMPARE(form().size(), QSize(348, 406)); // 5220 x 6090 twips
        QVERIFY(control<QLabel>("LblWarningMessage")
                    ->text()
                    .startsWith(QStringLiteral("To join monthly campaign and get the prize, fill "
                                               "in all fields and click \"Submit\".  Quenby")));
        // Lists every item and adds the current text at the end. The trailing "" in the expected
        // lists shows that neither box has a choice when the form opens.
        const auto entries = [this](const char* name) {
            QStringList list;
            const QComboBox* box = control<QComboBox>(name);
            for (int i = 0; i < box->count(); ++i)
                list << box->itemText(i);
            return list + QStringList{box->currentText()};
        };
        QCOMPARE(entries("CmbAge"),
                 QStringList({"Below 18", "18 to 25", "26 to 40", "40 to 65", "Above 65", ""}));
        QCOMPARE(entries("CmbIncome"), QStringList({"US$1,000 or below", "US$1,001 to US$2,000",
                                                    "US$2,001 to US$3,000", "US$3,001 to US$4,000",
                                                    "US$4,001 to US$5,000", "Above US$5,000", ""}));
        QVERIFY(control<QRadioButton>("OptMale")->isChecked());
        QVERIFY(!control<QRadioButton>("OptFemale")->isChecked());
        // All fields start blank, so Submit starts disabled.
        QVERIFY(!submit()->isEnabled());
        QVERIFY(text("TxtFullname")->hasFocus());
        QCOMPARE(form().statusText(), QString());
    }

    void fieldsAreNamedByTheirCaptions_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::newRow("name") << "TxtFullname"
                              << "Full name";
        QTest::newRow("e-mail") << "TxtEmailAccount"
                                << "E-mail account";
        QTest::newRow("country") << "TxtCountry"
                                 << "Residing country";
        // The two sex options share one caption; OptMale stands for the group.
        QTest::newRow("sex") << "OptMale"
                             << "Sex";
        QTest::newRow("age") << "CmbAge"
                             << "Age";
        QTest::newRow("income") << "CmbIncome"
                                << "Monthly income";
        QTest::newRow("occupation") << "TxtOccupation"
                                    << "Occupation";
    }

    // A screen reader names a field by the caption that is its buddy.
    void fieldsAreNamedByTheirCaptions() {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QWidget* widget = control<QWidget>(qPrintable(field));
        QList<QLabel*> buddies;
        for (QLabel* label : form().findChildren<QLabel*>())
            if (label->buddy() == widget)
                buddies.append(label);
        // Exactly one label may have the field as its buddy, or a screen reader would have two
        // names to choose from.
        QCOMPARE(buddies.size(), 1);
        QCOMPARE(buddies[0]->text(), caption);
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(widget);
        // A field inside a frame also gets the frame's title as a label, so the test checks that
        // the caption is among the labels and not that it is the only one.
        QList<QObject*> labels; // the caption, and the frame's title around it
        for (const auto& relation : item->relations(QAccessible::Label))
            labels.append(relation.first->object());
        QVERIFY(labels.contains(buddies[0]));
        // The accessible Name is compared only for line edits. For the combo boxes and the option
        // only the label relation is checked.
        if (qobject_cast<QLineEdit*>(widget))
            QCOMPARE(item->text(QAccessible::Name), caption);
    }

    // Each row fills the form and says whether Submit must be enabled. A text counts only when
    // something is left after trimming, and index -1 means no choice.
    void submitNeedsSixNonBlankEntries_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("income");
        QTest::addColumn<QString>("occupation");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all filled") << "Ann"
                                    << "a@b.c"
                                    << "Peru" << 0 << 5 << "Cook" << true;
        // Spaces around a value still count as filled, because text remains after trimming.
        QTest::newRow("spaces around") << " Ann "
                                       << " a@b.c"
                                       << "Peru " << 4 << 0 << "  Cook" << true;
        QTest::newRow("no name") << ""
                                 << "a@b.c"
                                 << "Peru" << 0 << 5 << "Cook" << false;
        QTest::newRow("name of spaces") << "   "
                                        << "a@b.c"
                                        << "Peru" << 0 << 5 << "Cook" << false;
        QTest::newRow("no e-mail") << "Ann"
                                   << ""
                                   << "Peru" << 0 << 5 << "Cook" << false;
        QTest::newRow("e-mail of spaces") << "Ann"
                                          << " "
                                          << "Peru" << 0 << 5 << "Cook" << false;
        QTest::newRow("no country") << "Ann"
                                    << "a@b.c"
                                    << "" << 0 << 5 << "Cook" << false;
        QTest::newRow("country of spaces") << "Ann"
                                           << "a@b.c"
                                           << "  " << 0 << 5 << "Cook" << false;
        QTest::newRow("no age") << "Ann"
                                << "a@b.c"
                                << "Peru" << -1 << 5 << "Cook" << false;
        QTest::newRow("no income") << "Ann"
                                   << "a@b.c"
                                   << "Peru" << 0 << -1 << "Cook" << false;
        QTest::newRow("no occupation") << "Ann"
                                       << "a@b.c"
                                       << "Peru" << 0 << 5 << "" << false;
        QTest::newRow("occupation of spaces") << "Ann"
                                              << "a@b.c"
                                              << "Peru" << 0 << 5 << "    " << false;
    }
    void submitNeedsSixNonBlankEntries() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, country);
        QFETCH(int, age);
        QFETCH(int, income);
        QFETCH(QString, occupation);
        QFETCH(bool, enabled);
        fill(name, email, country, age, income, occupation);
        QCOMPARE(submit()->isEnabled(), enabled);
        // The sex options take no part.
        QTest::mouseClick(control<QRadioButton>("OptFemale"), Qt::LeftButton);
        QCOMPARE(submit()->isEnabled(), enabled);
    }

    // Each time the form is activated again, Submit is disabled and the focus goes to the name
    // field. The next edit (the key X here) enables Submit again.
    void everyActivationDisablesSubmit() {
        fillAll();
        QVERIFY(submit()->isEnabled());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        QVERIFY(!submit()->isEnabled());
        QVERIFY(text("TxtFullname")->hasFocus());
        QTest::keyClick(text("TxtFullname"), Qt::Key_X);
        QVERIFY(submit()->isEnabled());
    }

    // Back from the program's own (real) message box, the player can retry at
    // once: Submit stays enabled and the focus stays on it.
    void returnFromTheFormsMessageBoxKeepsSubmit() {
        // The fixture's form shows its boxes through a fake. This test builds its own Forms with a
        // real QtMessageBox, so the box runs its own modal loop, and takes the other services from
        // the fake.
        closeForms(); // this test's form has the real message box
        QtMessageBox realBox;
        Platform platform{fake->sound, realBox, fake->launcher, fake->names, fake->pointer};
        Forms realForms(state, platform);
        realForms.showEntryForm();
        SubForm& own = *realForms.entryForm();
        QVERIFY(QTest::qWaitForWindowActive(&own));
        const auto field = [&own](const char* name) {
            return own.findChild<QLineEdit*>(QLatin1String(name));
        };
        field("TxtFullname")->setText(QStringLiteral("Ann Lee"));
        field("TxtEmailAccount")->setText(QStringLiteral("ann@example.org"));
        field("TxtCountry")->setText(QStringLiteral("Canada"));
        own.findChild<QComboBox*>(QStringLiteral("CmbAge"))->setCurrentIndex(1);
        own.findChild<QComboBox*>(QStringLiteral("CmbIncome"))->setCurrentIndex(1);
        field("TxtOccupation")->setText(QStringLiteral("Teacher"));
        auto* ownSubmit = own.findChild<QPushButton*>(QStringLiteral("CmdSubmit"));
        ownSubmit->setFocus();

        // The real box blocks inside keyClick, so a timer polls every 20 ms. Once a message box is
        // active, it keeps the box's text and presses Return to close it.
        QString shown;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A modal widget that is not active yet would not get the key, so the timer waits for
            // the next tick.
            if (!box || !box->isActiveWindow())
                return;
            closer.stop();
            shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        closer.start(20);
        // No campaign.ini: an error box.
        QTest::keyClick(ownSubmit, Qt::Key_Space);
        QVERIFY2(shown.contains(QStringLiteral("campaign.ini")), qPrintable(shown));
        own.activateWindow(); // as the window manager does when the box has gone
        QVERIFY(QTest::qWaitForWindowActive(&own));
        // Lets the activation's handlers run before the checks: this return from the form's own
        // box must keep Submit enabled and the focus on it.
        QCoreApplication::processEvents();
        QVERIFY(ownSubmit->isEnabled());
        QCOMPARE(QApplication::focusWidget(), ownSubmit);
        QCOMPARE(field("TxtFullname")->text(), QStringLiteral("Ann Lee"));
        // Any other return to the form still disables Submit until the next change.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        own.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&own));
        QVERIFY(!ownSubmit->isEnabled());
    }

    // Cancel and Escape only hide the form: it stays loaded and keeps its entries when shown
    // again.
    void cancelAndEscapeHideTheForm() {
        fillAll();
        QTest::mouseClick(control<QPushButton>("CmdCancel"), Qt::LeftButton);
        QVERIFY(!form().isVisible());
        QVERIFY(forms->entryForm()); // still loaded, entries kept
        forms->showEntryForm();
        QCOMPARE(text("TxtFullname")->text(), QStringLiteral("Ann Lee"));
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        QTest::keyClick(&form(), Qt::Key_Escape);
        QVERIFY(!form().isVisible());
    }

    // The close box unloads the form. Posted deletes are flushed so that the form is really
    // destroyed, and the form shown next starts again in its design state.
    void closeBoxUnloadsTheForm() {
        fillAll();
        QVERIFY(form().close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!forms->entryForm());
        forms->showEntryForm();
        QCOMPARE(text("TxtFullname")->text(), QString());
        QVERIFY(control<QRadioButton>("OptMale")->isChecked());
    }

    // Submit writes the record from the game, the machine and the form; with no
    // campaign settings beside the program, the upload then stops with a message.
    void submitWritesTheRecord() {
        // These counts appear in the record's tail as 212, 3725 and "7/25".
        state.Moves = 212;
        state.Duration = 3725;
        state.CorrectCount = 7; // as last counted by the board
        state.settings->WriteSetting(QStringLiteral("CompleteHelp"), QStringLiteral("TRUE"));
        fillAll();
        // The name keeps its spaces. Its inner quotes are doubled and the whole is quoted, giving
        // " Zoë ""Z"" Lee " in the record.
        text("TxtFullname")->setText(QStringLiteral(" Zoë \"Z\" Lee "));
        QTest::mouseClick(control<QRadioButton>("OptFemale"), Qt::LeftButton);
        // The entry time is read before and after the click, and the record's time must equal one
        // of the two, so a clock that ticks during Submit does not fail the test.
        const QString before = generalDateText(QDateTime::currentDateTime());
        QTest::mouseClick(submit(), Qt::LeftButton);
        const QString after = generalDateText(QDateTime::currentDateTime());

        const QString head = QStringLiteral("Gold,123-123-123-123,\"TESTHOST\",\"tester\",");
        // The starting date comes from the settings, since it is not fixed by the test. Country
        // and sex are unquoted in the expected record, while the other form entries are quoted.
        const QString tail =
            QStringLiteral(
                ",%1,212,3725,7/25,TRUE,\" Zoë \"\"Z\"\" Lee \",\"ann@example.org\",Canada,"
                "Female,\"26 to 40\",\"US$2,001 to US$3,000\",\"Teacher\"\r\n")
                .arg(state.settings->ReadSetting(QStringLiteral("StartingDate")));
        const QString record = QString::fromUtf8(recordFile());
        QVERIFY2(record.startsWith(head) && record.endsWith(tail), qPrintable(record));
        // The entry time is whatever lies between head and tail.
        const QString entryTime =
            record.mid(head.size(), record.size() - head.size() - tail.size());
        QVERIFY2(entryTime == before || entryTime == after, qPrintable(entryTime));

        // The record is written first. The upload then stops with one critical "Upload file" box
        // that names campaign.ini, and Submit stays enabled for a retry.
        QCOMPARE(fake->messageBox.shown.size(), 1);
        const auto& box = fake->messageBox.shown.first();
        QCOMPARE(box.title, QStringLiteral("Upload file"));
        QCOMPARE(box.style, mb::Critical);
        QVERIFY2(box.text.contains(QStringLiteral("campaign.ini")), qPrintable(box.text));
        QVERIFY(submit()->isEnabled());
    }

    void unwritableRecordStopsTheUpload() {
        // The "gone" folder is never created, so writing the record fails. That box has an empty
        // title, and no transfer starts.
        state.dataDir = dir->filePath(QStringLiteral("gone"));
        fillAll();
        QTest::mouseClick(submit(), Qt::LeftButton);
        QCOMPARE(fake->messageBox.shown.size(), 1);
        const auto& box = fake->messageBox.shown.first();
        QVERIFY2(box.text.contains(QStringLiteral("could not be saved")), qPrintable(box.text));
        QCOMPARE(box.style, mb::Critical);
        QCOMPARE(box.title, QString());
        QVERIFY(!form().transfer().StillExecuting());
        QCOMPARE(form().statusText(), QString());
    }

    void installationCodeOfAnotherShapeStopsTheUpload() {
        // Without the code, the record is still written with an empty code field ("Gold,,"), but
        // the upload is stopped with a box that names the installation code.
        state.useHive(Hive::inMemory()); // a store without the code
        fillAll();
        QTest::mouseClick(submit(), Qt::LeftButton);
        QCOMPARE(fake->messageBox.shown.size(), 1);
        const auto& box = fake->messageBox.shown.first();
        QCOMPARE(box.title, QStringLiteral("Upload file"));
        QVERIFY2(box.text.contains(QStringLiteral("installation code")), qPrintable(box.text));
        QVERIFY(recordFile().startsWith("Gold,,"));
    }
};

// QTEST_MAIN is used here, not the GUI-less main, because the form's widgets and windows need a
// full application.
QTEST_MAIN(TestSubForm)
#include "test_subform.moc"
