#pragma once

#include "campaign/TransferError.h"

#include <QByteArray>
#include <QString>

namespace tintwork {

// Where and how to reach the campaign server: the [Server] section of the
// campaign settings file.
struct ServerSettings {
    QString host; // a name or an address, never with a port
    int port = 21;
    QString user;
    QString password;
    QString caFile;           // certificates to trust instead of the system's
    int connectTimeout = 20;  // seconds to reach the server and log in
    int responseTimeout = 20; // seconds the server may stay silent
};
// Reads the [Server] section: "Key=value" lines, keys in any letter case; a
// line starting with ';' or '#' is a comment. A value is taken as written, ';'
// included; a value in double quotes is taken literally between them. Throws
// TransferError, saying what is wrong, when the file is missing, names no
// usable server, or any value holds a control character.
ServerSettings readServerSettings(const QString& iniPath);
ServerSettings parseServerSettings(const QByteArray& contents, const QString& shownPath);

} // namespace tintwork
