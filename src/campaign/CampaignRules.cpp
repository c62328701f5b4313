/*
 * Holds the campaign's fixed rules and texts: whether an edition is offered the campaign, the
 * congratulation message built from that answer, the two lists the entry form offers, and the
 * check that Submit waits for. These functions keep no state apart from the two lists, which are
 * each built once on their first call.
 */
#include "campaign/CampaignRules.h"

namespace tintwork {

bool campaignOffered(const QString& editionName) {
    // Only the exact name "Demo" is refused, and the comparison is case-sensitive, so "demo" or an
    // empty name counts as offered.
    return editionName != QLatin1String("Demo");
}

QString developerAddress() {
    return QStringLiteral("support@tintwork.example");
}

QString congratulationText(const QString& editionName) {
    const QString crlf = QStringLiteral("\r\n");
    QString message = QStringLiteral("Congratuation.") + crlf;
    message += QStringLiteral("You have completed this set of Tintwork.") + crlf;
    // Both endings stop without a final CR LF. An edition that is offered gets a blank line and
    // then the question; the Demo gets the two lines about reaching the developer.
    if (campaignOffered(editionName)) {
        message += crlf + QStringLiteral("Do you like to joint monthly campaign?");
    } else {
        message += QStringLiteral("If you are interested, please contact our program") + crlf;
        message += QStringLiteral("developer at '") + developerAddress() + QStringLiteral("'.");
    }
    return message;
}

const QStringList& ageRanges() {
    static const QStringList ranges = {
        QStringLiteral("Below 18"), QStringLiteral("18 to 25"), QStringLiteral("26 to 40"),
        QStringLiteral("40 to 65"), QStringLiteral("Above 65"),
    };
    return ranges;
}

const QStringList& incomeRanges() {
    static const QStringList ranges = {
        QStringLiteral("US$1,000 or below"),    QStringLiteral("US$1,001 to US$2,000"),
        QStringLiteral("US$2,001 to US$3,000"), QStringLiteral("US$3,001 to US$4,000"),
        QStringLiteral("US$4,001 to US$5,000"), QStringLiteral("Above US$5,000"),
    };
    return ranges;
}

bool entryComplete(const EntryInputs& in) {
    // The check stops at the first entry that is empty or only whitespace, since trimmed() drops
    // tabs and line breaks as well as spaces. Sex and the recorded game fields are never checked.
    for (const QString* entry :
         {&in.fullName, &in.emailAccount, &in.country, &in.age, &in.income, &in.occupation})
        if (entry->trimmed().isEmpty())
            return false;
    return true;
}

} // namespace tintwork
