#include "campaign/CampaignRules.h"

namespace tintwork {

bool campaignOffered(const QString& editionName) {
    return editionName != QLatin1String("Demo");
}

QString developerAddress() {
    return QStringLiteral("support@tintwork.example");
}

QString congratulationText(const QString& editionName) {
    const QString crlf = QStringLiteral("\r\n");
    QString message = QStringLiteral("Congratuation.") + crlf;
    message += QStringLiteral("You have completed this set of Tintwork.") + crlf;
    if (campaignOffered(editionName)) {
        message += crlf + QStringLiteral("Do you like to joint monthly campaign?");
    } else {
        message += QStringLiteral("If you are interested, please contact our program") + crlf;
        message += QStringLiteral("developer at '") + developerAddress() + QStringLiteral("'.");
    }
    return message;
}

bool entryComplete(const EntryInputs& in) {
    for (const QString* entry :
         {&in.fullName, &in.emailAccount, &in.country, &in.age, &in.income, &in.occupation})
        if (entry->trimmed().isEmpty())
            return false;
    return true;
}

} // namespace tintwork
