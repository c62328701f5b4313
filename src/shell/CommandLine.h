#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tintwork {

// What the command line asks of the program.
struct CommandLine {
    // "--version" and "--help": printed on standard output instead of starting the
    // game; the program ends before any window opens.
    std::optional<QString> reply;
    // A switch given a value it does not take: printed on standard error, and the
    // program ends with status 2 without starting.
    QString error;
    // "--edge-marks on|off" (or "--edge-marks=on"): the choice is stored, then the
    // game starts; later plain starts keep it.
    std::optional<bool> edgeMarks;
};

// Reads the arguments (the first is the program itself) in order; the first
// "--version", "--help" or faulty switch decides. Any other argument is ignored.
CommandLine parseCommandLine(const QStringList& arguments, const QString& edition,
                             const QString& storePath);

} // namespace tintwork
