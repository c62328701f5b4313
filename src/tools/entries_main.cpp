/*
 * Runs the entries tool on the arguments after the program name and exits with its status.
 */
#include "tools/CampaignEntries.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return tintwork::runEntriesTool(QCoreApplication::arguments().mid(1), out, err);
}
