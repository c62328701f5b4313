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

UploadStep uploadStep(UploadState state) {
    switch (state) {
    case UploadState::None:
        return {QString()};
    case UploadState::ResolvingHost:
        return {QStringLiteral("Searching host")};
    case UploadState::HostResolved:
        return {QStringLiteral("Host found")};
    case UploadState::Connecting:
        return {QStringLiteral("Host is connecting")};
    case UploadState::Connected:
        return {QStringLiteral("Host is connected")};
    case UploadState::Requesting:
        return {QStringLiteral("Request to submit file")};
    case UploadState::RequestSent:
        return {QStringLiteral("File submitted")};
    case UploadState::ResponseReceived:
        return {QStringLiteral("Aknowledgement from host"), true};
    case UploadState::Disconnected:
        return {QStringLiteral("Connection terminated")};
    case UploadState::Error:
        return {std::nullopt, false, true};
    case UploadState::ReceivingResponse:
    case UploadState::Disconnecting:
    case UploadState::ResponseCompleted:
        return {};
    }
    return {}; // a number the transfer never reports
}

QString uploadingText() {
    return QStringLiteral("Uploading file...");
}

QString uploadErrorText(const QString& responseInfo) {
    return QStringLiteral("Error: ") + responseInfo;
}

} // namespace tintwork
