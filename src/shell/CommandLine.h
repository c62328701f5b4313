#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tintwork {

// What the program prints instead of starting the game: "--version" and "--help"
// answer on standard output and end the program before any window opens. Any
// other argument is ignored (nullopt: start the game).
std::optional<QString> commandLineReply(const QStringList& arguments, const QString& edition,
                                        const QString& storePath);

} // namespace tintwork
