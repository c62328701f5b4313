#include "shell/CommandLine.h"

#include "Version.h"

namespace tintwork {

namespace {

QString versionLine(const QString& edition) {
    return QStringLiteral("%1 %2.%3.%4 (%5 edition)\n")
        .arg(QString::fromLatin1(kProductName))
        .arg(kVersionMajor)
        .arg(kVersionMinor)
        .arg(kVersionRevision)
        .arg(edition);
}

QString helpText(const QString& edition, const QString& storePath) {
    return versionLine(edition) +
           QStringLiteral(
               "\n"
               "A colour tile puzzle: restore the 5 x 5 edge-matching picture by exchanging\n"
               "tiles, with the mouse or by typing a tile's number and pressing Enter.\n"
               "\n"
               "Usage: tintwork [--version | --help]\n"
               "\n"
               "The game is kept for your user account in the settings store\n"
               "  %1\n"
               "and resumes where you left it. To start afresh, delete the edition's key:\n"
               "  tintwork-reg delete 'HKLM\\SOFTWARE\\Tintwork\\%2'\n")
               .arg(storePath, edition);
}

} // namespace

std::optional<QString> commandLineReply(const QStringList& arguments, const QString& edition,
                                        const QString& storePath) {
    // The first argument is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--version"))
            return versionLine(edition);
        if (arguments[i] == QLatin1String("--help") || arguments[i] == QLatin1String("-h"))
            return helpText(edition, storePath);
    }
    return std::nullopt;
}

} // namespace tintwork
