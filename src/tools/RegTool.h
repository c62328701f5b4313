#pragma once

#include "settings/Hive.h"
#include "tools/HiveText.h"

#include <QString>
#include <QStringList>

class QTextStream;

namespace tintwork {

// The commands of tintwork-reg, the hive's command-line tool: query, add, delete,
// export and import keys and values, for players who want to look at or reset
// their game, and for tests. Keys are written with their root, HKLM\SOFTWARE\...
class RegTool {
public:
    explicit RegTool(const Hive& hive) : hive_(hive) {}

    // Runs one command line (without the program name); returns the exit status:
    // 0 done, 1 a key, value or file is missing or unreadable, 2 bad usage.
    int run(const QStringList& args, QTextStream& out, QTextStream& err) const;

    QString usage() const;

private:
    const Hive& hive_;

    void query(const QStringList& args, QTextStream& out) const;
    void add(const QStringList& args) const;
    void remove(const QStringList& args) const;
    void exportKeys(const QStringList& args, QTextStream& out) const;
    void importFile(const QStringList& args) const;
};

} // namespace tintwork
