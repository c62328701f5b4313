// The campaign's rules that its windows ask: who is offered the campaign and
// when Submit may be pressed. Plain functions, no windows.
#include "campaign/CampaignRules.h"

#include <QtTest>

using namespace tintwork;

class TestCampaignRules : public QObject {
    Q_OBJECT

    static EntryInputs filledIn() {
        // Each of the six typed entries holds text, so this input is complete as it stands and
        // each data row can blank just one entry.
        EntryInputs in;
        in.fullName = QStringLiteral("Ann Lee");
        in.emailAccount = QStringLiteral("ann@example.org");
        in.country = QStringLiteral("Canada");
        in.age = QStringLiteral("26 to 40");
        in.income = QStringLiteral("US$2,001 to US$3,000");
        in.occupation = QStringLiteral("Teacher");
        return in;
    }

private slots:
    void campaignOnlyOutsideDemo_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("lastLine");
        const QString invitation = QStringLiteral("Do you like to joint monthly campaign?");
        // Demo is not offered the campaign, and its congratulation ends with the developer's
        // contact line instead of the invitation.
        QTest::newRow("Demo") << "Demo" << false << "developer at '" + developerAddress() + "'.";
        QTest::newRow("Gold") << "Gold" << true << invitation;
        // The edition match is case-sensitive: only exactly "Demo" withholds the campaign, so
        // "demo" and an empty name are still offered it.
        QTest::newRow("the name is exact") << "demo" << true << invitation;
        QTest::newRow("no name") << "" << true << invitation;
    }
    void campaignOnlyOutsideDemo() {
        QFETCH(QString, edition);
        QTEST(campaignOffered(edition), "offered");
        // The congratulation's lines are separated by CR LF; only the last one is compared here.
        QTEST(congratulationText(edition).split(QStringLiteral("\r\n")).last(), "lastLine");
    }

    // The six-fields rule of CheckEntry.
    void submitWaitsForSixEntries_data() {
        QTest::addColumn<QString>("field"); // the entry emptied, or none
        QTest::addColumn<QString>("text");  // what it holds instead
        QTest::addColumn<bool>("complete");
        QTest::newRow("all six") << ""
                                 << "" << true;
        // Two rows per field, emptied and spaces only, so each of the six entries is shown to be
        // required on its own.
        for (const char* field :
             {"fullName", "emailAccount", "country", "age", "income", "occupation"}) {
            QTest::addRow("%s empty", field) << field << "" << false;
            QTest::addRow("%s spaces", field) << field << "   " << false;
        }
        QTest::newRow("a tab is blank too") << "country"
                                            << "\t" << false;
        QTest::newRow("one letter counts") << "occupation"
                                           << "x" << true;
    }
    void submitWaitsForSixEntries() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        EntryInputs in = filledIn();
        // Maps a row's field name to the member it overwrites; value() on an unknown name gives
        // null, so the rows use only these six names.
        const QHash<QString, QString*> entries = {
            {QStringLiteral("fullName"), &in.fullName},
            {QStringLiteral("emailAccount"), &in.emailAccount},
            {QStringLiteral("country"), &in.country},
            {QStringLiteral("age"), &in.age},
            {QStringLiteral("income"), &in.income},
            {QStringLiteral("occupation"), &in.occupation},
        };
        // The "all six" row has an empty field name and leaves the filled-in inputs untouched.
        if (!field.isEmpty())
            *entries.value(field) = text;
        QTEST(entryComplete(in), "complete");
    }

    // filledIn sets no sex and is already complete, so setting one must not change the answer.
    void sexIsNoEntryToWaitFor() {
        EntryInputs in = filledIn();
        in.sex = Sex::Female;
        QVERIFY(entryComplete(in));
        in.edition.clear(); // nor is anything the player does not type
        in.installationCode.clear();
        QVERIFY(entryComplete(in));
    }
};

// Runs with a QCoreApplication only, since none of these tests opens a window.
QTEST_GUILESS_MAIN(TestCampaignRules)
#include "test_campaign_rules.moc"
