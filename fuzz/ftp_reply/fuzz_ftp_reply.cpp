// What an FTP server sends back, as the upload reads it: each reply line (lines end
// at a line feed) for the data port it names, and the last one for the failure text
// shown to the player, with the password starred. The first bytes pick the kind
// of failure and the password.

#include "FuzzSupport.h"
#include "campaign/FtpReply.h"
#include "campaign/UploadTexts.h"

#include <QRegularExpression>

using namespace tintwork;

namespace {

bool isWord(const QString& text) {
    static const QRegularExpression word(QStringLiteral("^\\w+$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return word.match(text).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const QList<QByteArray> parts = fuzz::partsOf(fuzz::bytesOf(data + 1, size - 1), '\n', 64);
    FailureFacts facts;
    facts.failure = UploadFailure((data[0] & 127) % (int(UploadFailure::ConnectionLost) + 1));
    facts.connected = data[0] >= 128;
    ServerSettings server;
    server.host = QStringLiteral("ftp.example.org");
    server.password = QString::fromUtf8(parts.first());
    facts.server = &server;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString line = QString::fromUtf8(parts[i]).trimmed();
        const int port = dataPortOf(line);
        fuzz::expect(port >= 0 && port <= 65535, "a data port is a port");
        if (port > 0)
            facts.dataPort = port;
        facts.lastReply = line;
    }
    const QString shown = maskPassword(failureDescription(facts), server.password);
    fuzz::expect(!shown.isEmpty(), "a failure is told");
    // Starring leaves no whole word of the password (one of word characters: a
    // password of others may match the stars themselves).
    if (isWord(server.password)) {
        const QRegularExpression whole(QStringLiteral("(?<!\\w)") +
                                           QRegularExpression::escape(server.password) +
                                           QStringLiteral("(?!\\w)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
        fuzz::expect(!whole.match(shown).hasMatch(), "the password is starred");
    }
    return 0;
}
