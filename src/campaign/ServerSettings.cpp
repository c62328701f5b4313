#include "campaign/ServerSettings.h"

#include "settings/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace tintwork {

namespace {

QString settingsProblem(const QString& shownPath, const QString& what) {
    return QStringLiteral("The campaign settings in \"%1\" are wrong: %2").arg(shownPath, what);
}

// Only spaces: a tab or a line break at a value's end is a control character to refuse.
QString trimSpaces(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from);
}

// One value of the [Server] section, with the key as it was written.
struct IniValue {
    QString key;
    QString text;
};

// The [Server] section's values by key in lower case.
QHash<QString, IniValue> serverSection(const QByteArray& contents, const QString& shown) {
    QHash<QString, IniValue> values;
    bool inServer = false;
    int lineNumber = 0;
    const QByteArray bom = "\xef\xbb\xbf";
    for (QByteArray raw : (contents.startsWith(bom) ? contents.mid(3) : contents).split('\n')) {
        ++lineNumber;
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = trimSpaces(QString::fromUtf8(raw));
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inServer = line.compare(QLatin1String("[Server]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inServer)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            throw TransferError(settingsProblem(
                shown, QStringLiteral("line %1 is not of the form Key=value.").arg(lineNumber)));
        const QString key = trimSpaces(line.left(equals));
        QString text = trimSpaces(line.mid(equals + 1));
        if (text.startsWith(u'"')) {
            if (text.size() < 2 || !text.endsWith(u'"'))
                throw TransferError(settingsProblem(
                    shown,
                    QStringLiteral("%1 opens a double quote that it does not close.").arg(key)));
            text = text.mid(1, text.size() - 2);
        }
        // A line break inside User or Password would smuggle commands to the server.
        if (hasControlCharacter(key) || hasControlCharacter(text))
            throw TransferError(
                settingsProblem(shown, QStringLiteral("%1 holds a control character.").arg(key)));
        values.insert(key.toLower(), {key, text});
    }
    return values;
}

int numberValue(const QHash<QString, IniValue>& values, const QString& key, int fallback,
                int lowest, int highest, const QString& shownPath) {
    const QString text = values.value(key.toLower()).text;
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < lowest || number > highest)
        throw TransferError(
            settingsProblem(shownPath, QStringLiteral("%1 \"%2\" is not a number from %3 to %4.")
                                           .arg(key, text)
                                           .arg(lowest)
                                           .arg(highest)));
    return number;
}

// A host name or address that goes into the URL as it is, and nothing else: a
// name or an IPv4 address of letters, digits, dots, hyphens and underscores, or an
// IPv6 address (two colons at least) of hexadecimal digits, colons and dots. Any
// other character (";", ",", "*", ...) would reach libcurl as part of a URL.
bool isUsableHost(const QString& host) {
    const auto all = [&host](auto allowed) {
        return std::all_of(host.begin(), host.end(), allowed);
    };
    if (host.isEmpty())
        return false;
    if (host.count(u':') >= 2)
        return all([](QChar c) {
            const char16_t u = c.unicode();
            return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') ||
                   (u >= u'A' && u <= u'F') || u == u':' || u == u'.';
        });
    return all([](QChar c) { return c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_'; });
}

QString hostValue(const QString& written, const QString& shown) {
    // An IPv6 address has several colons, and may stand in brackets.
    if (written.startsWith(u'[') && written.endsWith(u']'))
        return written.mid(1, written.size() - 2);
    if (written.count(u':') == 1 && isUsableHost(written.section(u':', 0, 0)) &&
        isUsableHost(written.section(u':', 1)))
        throw TransferError(settingsProblem(
            shown, QStringLiteral("Host \"%1\" names a port; write the host alone and the port "
                                  "as Port=%2.")
                       .arg(written, written.section(u':', 1))));
    return written;
}

} // namespace

ServerSettings parseServerSettings(const QByteArray& contents, const QString& shown) {
    const QHash<QString, IniValue> values = serverSection(contents, shown);
    ServerSettings server;
    server.host = hostValue(values.value(QStringLiteral("host")).text, shown);
    if (!isUsableHost(server.host))
        throw TransferError(QStringLiteral("The campaign server is not set up: \"%1\" names no "
                                           "usable Host in its [Server] section.")
                                .arg(shown));
    server.port = numberValue(values, QStringLiteral("Port"), 21, 1, 65535, shown);
    server.user = values.value(QStringLiteral("user")).text;
    server.password = values.value(QStringLiteral("password")).text;
    server.caFile = values.value(QStringLiteral("cafile")).text;
    server.connectTimeout =
        numberValue(values, QStringLiteral("ConnectTimeout"), 20, 1, 3600, shown);
    server.responseTimeout =
        numberValue(values, QStringLiteral("ResponseTimeout"), 20, 1, 3600, shown);
    return server;
}

ServerSettings readServerSettings(const QString& iniPath) {
    const QString shown = QDir::toNativeSeparators(iniPath);
    if (!QFileInfo(iniPath).isFile())
        throw TransferError(
            QStringLiteral("The campaign server is not set up: \"%1\" is missing.").arg(shown));
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        throw TransferError(
            QStringLiteral("The campaign settings in \"%1\" cannot be read.").arg(shown));
    ServerSettings server = parseServerSettings(file.readAll(), shown);
    if (!server.caFile.isEmpty()) {
        // Named by the operator to trust: a file that is not there is a mistake to tell.
        const QString caFile = QFileInfo(iniPath).dir().absoluteFilePath(server.caFile);
        if (!QFileInfo(caFile).isFile())
            throw TransferError(
                settingsProblem(shown, QStringLiteral("the CAFile \"%1\" does not exist.")
                                           .arg(QDir::toNativeSeparators(caFile))));
        server.caFile = caFile;
    }
    return server;
}

} // namespace tintwork
