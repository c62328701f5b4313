/*
 * Turns the program's arguments into a CommandLine: the text to print for --version or --help, an
 * error for a faulty --edge-marks value, or the edge-marks choice. Arguments are scanned in order
 * after the program name, and the first version, help or error result ends the scan at once. The
 * edge-marks switch takes its value either as the next argument or after "=", and onOff decides
 * whether that value is valid.
 */
#include "shell/CommandLine.h"

#include "Version.h"

namespace tintwork {

namespace {

const QString kEdgeMarks = QStringLiteral("--edge-marks");

// Product name and version numbers come from Version.h; the edition is shown in brackets.
QString versionLine(const QString& edition) {
    return QStringLiteral("%1 %2.%3.%4 (%5 edition)\n")
        .arg(QString::fromLatin1(kProductName))
        .arg(kVersionMajor)
        .arg(kVersionMinor)
        .arg(kVersionRevision)
        .arg(edition);
}

// The store path and the edition's name fill the two places, the second inside the delete command.
QString helpText(const QString& edition, const QString& storePath) {
    return versionLine(edition) +
           QStringLiteral(
               "\n"
               "A colour tile puzzle: restore the 5 x 5 edge-matching picture by exchanging\n"
               "tiles, with the mouse or by typing a tile's number and pressing Enter.\n"
               "\n"
               "Usage: tintwork [--edge-marks on|off] [--version | --help]\n"
               "\n"
               "  --edge-marks on|off  show on every edge a small mark of its colour, for\n"
               "                       players who cannot tell the colours apart; the choice\n"
               "                       is kept for later starts (off until first chosen)\n"
               "  --version            print the version and edition\n"
               "  --help, -h           print this text\n"
               "\n"
               "The game is kept for your user account in the settings store\n"
               "  %1\n"
               "and resumes where you left it. To start afresh, delete the edition's key:\n"
               "  tintwork-reg delete 'HKLM\\SOFTWARE\\Tintwork\\%2'\n")
               .arg(storePath, edition);
}

QString edgeMarksError(const QString& given) {
    const QString problem =
        given.isEmpty()
            ? QStringLiteral("tintwork: %1 needs on or off\n").arg(kEdgeMarks)
            : QStringLiteral("tintwork: %1 takes on or off, not \"%2\"\n").arg(kEdgeMarks, given);
    return problem + QStringLiteral("Try 'tintwork --help' for more information.\n");
}

// "on" or "off", in any letter case.
std::optional<bool> onOff(const QString& text) {
    if (text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments, const QString& edition,
                             const QString& storePath) {
    CommandLine line;
    // The first argument is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--version")) {
            line.reply = versionLine(edition);
            return line;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.reply = helpText(edition, storePath);
            return line;
        }
        std::optional<QString> value;
        if (argument == kEdgeMarks)
            value = i + 1 < arguments.size() ? arguments[++i] : QString();
        else if (argument.startsWith(kEdgeMarks + u'='))
            value = argument.mid(kEdgeMarks.size() + 1);
        if (!value)
            continue;
        // A later valid switch replaces an earlier one: "--edge-marks on --edge-marks off" ends as
        // false.
        line.edgeMarks = onOff(*value);
        if (!line.edgeMarks) {
            line.error = edgeMarksError(*value);
            return line;
        }
    }
    return line;
}

} // namespace tintwork
