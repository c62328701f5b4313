#pragma once

#include "campaign/ServerSettings.h"
#include "campaign/TransferBackend.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace tintwork {

// What the upload tells the player: the entry form's status texts on each state
// report, and the transfer's description of a failure. Plain functions of their
// inputs, defined here in full: the entry form uses the first and the transfer
// module the second, and neither links the other.

// What the entry form does on a state report of the upload.
struct UploadStep {
    std::optional<QString> status; // the status bar's new text; none keeps the old one
    bool close = false;            // the server has acknowledged: send CLOSE
    bool tellError = false;        // show uploadErrorText in a message box
    bool operator==(const UploadStep&) const = default;
};

inline UploadStep uploadStep(UploadState state) {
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

// What the status bar says between the upload's state reports.
inline QString uploadingText() {
    return QStringLiteral("Uploading file...");
}

inline QString uploadErrorText(const QString& responseInfo) {
    return QStringLiteral("Error: ") + responseInfo;
}

// Why an upload failed, as the transfer makes it out from libcurl's result.
enum class UploadFailure {
    Other, // told in libcurl's own words
    HostNotFound,
    ConnectionRefused,
    TimedOut,
    TlsRequired, // the server does not offer the TLS that every upload requires
    UntrustedCertificate,
    CaFileUnreadable,
    TlsSetupFailed,
    LoginRefused,
    StoreRefused,
    ConnectionLost,
};

struct FailureFacts {
    UploadFailure failure = UploadFailure::Other;
    QString lastReply;      // the server's reply to the last command sent, if any
    bool connected = false; // the server had greeted
    const ServerSettings* server = nullptr;
    int dataPort = 0;    // the port the server named for the data connection, if any
    QString otherReason; // libcurl's description, for UploadFailure::Other
};

// A reply line that ends its reply: three digits and a space.
inline bool isFinalReply(const QString& line) {
    return line.size() >= 4 && line[0].isDigit() && line[1].isDigit() && line[2].isDigit() &&
           line[3] == u' ';
}

// The text of a failed transfer for the player: the server's refusal when it
// sent one (a 4xx or 5xx reply), otherwise one plain sentence.
inline QString failureDescription(const FailureFacts& facts) {
    const QString& reply = facts.lastReply;
    // TLS is our condition, not a refusal of the server's: its "500 AUTH not
    // understood" would hide why nothing was sent.
    if (isFinalReply(reply) && (reply.startsWith(u'4') || reply.startsWith(u'5')) &&
        facts.failure != UploadFailure::TlsRequired)
        return reply;
    const ServerSettings none;
    const ServerSettings& server = facts.server ? *facts.server : none;
    switch (facts.failure) {
    case UploadFailure::HostNotFound:
        return QStringLiteral("The host \"%1\" was not found.").arg(server.host);
    case UploadFailure::ConnectionRefused:
        // Once the server has greeted, only the data connection is left to refuse.
        if (facts.connected && facts.dataPort > 0)
            return QStringLiteral("The server %1 refused the data connection on port %2.")
                .arg(server.host)
                .arg(facts.dataPort);
        return QStringLiteral("The server %1 refused the connection on port %2.")
            .arg(server.host)
            .arg(server.port);
    case UploadFailure::TimedOut:
        return QStringLiteral("The server gave no answer in %1 s.")
            .arg(facts.connected ? server.responseTimeout : server.connectTimeout);
    case UploadFailure::TlsRequired:
        return QStringLiteral("The server does not offer a secure connection, so nothing was "
                              "sent.");
    case UploadFailure::UntrustedCertificate:
        return QStringLiteral("The server's certificate is not trusted.");
    case UploadFailure::CaFileUnreadable:
        return QStringLiteral("The certificates of the CAFile cannot be read.");
    case UploadFailure::TlsSetupFailed:
        return QStringLiteral("The encrypted connection could not be set up.");
    case UploadFailure::LoginRefused:
        return QStringLiteral("The server refused the login.");
    case UploadFailure::StoreRefused:
        return QStringLiteral("The server refused to store the file.");
    case UploadFailure::ConnectionLost:
        return QStringLiteral("The connection to the server was lost.");
    case UploadFailure::Other:
        break;
    }
    return QStringLiteral("The upload failed: %1.").arg(facts.otherReason);
}

// The text with the password starred wherever it stands as a whole word.
inline QString maskPassword(const QString& text, const QString& password) {
    if (password.isEmpty())
        return text;
    // Starring every match of a short password would tell it by where the stars fall.
    const QRegularExpression word(QStringLiteral("(?<!\\w)") +
                                      QRegularExpression::escape(password) +
                                      QStringLiteral("(?!\\w)"),
                                  QRegularExpression::UseUnicodePropertiesOption);
    QString masked = text;
    return masked.replace(word, QStringLiteral("********"));
}

} // namespace tintwork
