#include "campaign/CampaignRules.h"

#include "campaign/Transfer.h"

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

UploadStep uploadStep(int state) {
    switch (state) {
    case Transfer::None:
        return {QString()};
    case Transfer::ResolvingHost:
        return {QStringLiteral("Searching host")};
    case Transfer::HostResolved:
        return {QStringLiteral("Host found")};
    case Transfer::Connecting:
        return {QStringLiteral("Host is connecting")};
    case Transfer::Connected:
        return {QStringLiteral("Host is connected")};
    case Transfer::Requesting:
        return {QStringLiteral("Request to submit file")};
    case Transfer::RequestSent:
        return {QStringLiteral("File submitted")};
    case Transfer::ResponseReceived:
        return {QStringLiteral("Aknowledgement from host"), true};
    case Transfer::Disconnected:
        return {QStringLiteral("Connection terminated")};
    case Transfer::Error:
        return {std::nullopt, false, true};
    default:
        return {};
    }
}

QString uploadErrorText(const QString& responseInfo) {
    return QStringLiteral("Error: ") + responseInfo;
}

} // namespace tintwork
