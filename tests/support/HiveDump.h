#pragma once

#include "settings/Hive.h"

#include <QStringList>

namespace tintwork::test {

// Every key and value of a hive, in stored order, with all their bytes.
inline QString dump(const Hive& hive) {
    HiveSession session(hive, HiveSession::Read);
    QStringList lines;
    for (const QString& key : session.keysBelow(QString())) {
        lines.append(u'[' + key + u']');
        for (const NamedValue& v : session.values(key))
            lines.append(QStringLiteral("%1=%2:%3")
                             .arg(v.name)
                             .arg(v.value.type)
                             .arg(QString::fromLatin1(v.value.data.toHex())));
    }
    return lines.join(u'\n');
}

} // namespace tintwork::test
