/*
 * Runs tintwork-reg on the arguments after the program name, against the game's default hive, and
 * exits with the status run returns.
 */
#include "settings/Hive.h"
#include "tools/RegTool.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The same hive as the game's.
    const tintwork::Hive hive(tintwork::Hive::defaultLocation());
    return tintwork::RegTool(hive).run(QCoreApplication::arguments().mid(1), out, err);
}
