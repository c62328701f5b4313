// The campaign's rules that its windows ask: who is offered the campaign, when
// Submit may be pressed, and what the entry form does on each state report of
// the upload. Plain functions, no windows.
#include "campaign/CampaignRules.h"

#include <QtTest>

using namespace tintwork;

Q_DECLARE_METATYPE(std::optional<QString>)

class TestCampaignRules : public QObject {
    Q_OBJECT

    static EntryInputs filledIn() {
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
        QTest::newRow("Demo") << "Demo" << false << "developer at '" + developerAddress() + "'.";
        QTest::newRow("Gold") << "Gold" << true << invitation;
        QTest::newRow("the name is exact") << "demo" << true << invitation;
        QTest::newRow("no name") << "" << true << invitation;
    }
    void campaignOnlyOutsideDemo() {
        QFETCH(QString, edition);
        QTEST(campaignOffered(edition), "offered");
        QTEST(congratulationText(edition).split(QStringLiteral("\r\n")).last(), "lastLine");
    }

    // The six-fields rule of CheckEntry.
    void submitWaitsForSixEntries_data() {
        QTest::addColumn<QString>("field"); // the entry emptied, or none
        QTest::addColumn<QString>("text");  // what it holds instead
        QTest::addColumn<bool>("complete");
        QTest::newRow("all six") << ""
                                 << "" << true;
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
        const QHash<QString, QString*> entries = {
            {QStringLiteral("fullName"), &in.fullName},
            {QStringLiteral("emailAccount"), &in.emailAccount},
            {QStringLiteral("country"), &in.country},
            {QStringLiteral("age"), &in.age},
            {QStringLiteral("income"), &in.income},
            {QStringLiteral("occupation"), &in.occupation},
        };
        if (!field.isEmpty())
            *entries.value(field) = text;
        QTEST(entryComplete(in), "complete");
    }

    void sexIsNoEntryToWaitFor() {
        EntryInputs in = filledIn();
        in.sex = Sex::Female;
        QVERIFY(entryComplete(in));
        in.edition.clear(); // nor is anything the player does not type
        in.installationCode.clear();
        QVERIFY(entryComplete(in));
    }

    // The transfer's state reports, by the numbers it has always used, as the
    // entry form's status bar shows them, and the CLOSE sent once the server has
    // acknowledged.
    void uploadStatusTable_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("tellError");
        const std::optional<QString> keep;
        const auto text = [](const char* t) {
            return std::optional<QString>(QString::fromLatin1(t));
        };
        QTest::newRow("0 none") << 0 << std::optional<QString>(QString()) << false << false;
        QTest::newRow("1") << 1 << text("Searching host") << false << false;
        QTest::newRow("2") << 2 << text("Host found") << false << false;
        QTest::newRow("3") << 3 << text("Host is connecting") << false << false;
        QTest::newRow("4") << 4 << text("Host is connected") << false << false;
        QTest::newRow("5") << 5 << text("Request to submit file") << false << false;
        QTest::newRow("6") << 6 << text("File submitted") << false << false;
        QTest::newRow("7 receiving: no change") << 7 << keep << false << false;
        QTest::newRow("8 acknowledged: CLOSE")
            << 8 << text("Aknowledgement from host") << true << false;
        QTest::newRow("9 disconnecting: no change") << 9 << keep << false << false;
        QTest::newRow("10") << 10 << text("Connection terminated") << false << false;
        QTest::newRow("11 error: a message box") << 11 << keep << false << true;
        QTest::newRow("12 complete: no change") << 12 << keep << false << false;
        QTest::newRow("unknown") << 13 << keep << false << false;
    }
    void uploadStatusTable() {
        QFETCH(int, state);
        const UploadStep step = uploadStep(UploadState(state));
        QTEST(step.status, "status");
        QTEST(step.close, "close");
        QTEST(step.tellError, "tellError");
    }

    void uploadErrorNamesTheResponse() {
        QCOMPARE(uploadErrorText(QStringLiteral("530 Login incorrect.")),
                 QStringLiteral("Error: 530 Login incorrect."));
    }
};

QTEST_GUILESS_MAIN(TestCampaignRules)
#include "test_campaign_rules.moc"
