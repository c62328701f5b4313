/*
 * Converts setting text to and from fixed-size, NUL-terminated slots in the local 8-bit encoding,
 * and reads or writes an edition's values through one HiveSession per call. Reads turn any
 * HiveError into empty text; writes catch it and return its reason, committing only after every
 * setValue has succeeded.
 */
#include "settings/Settings.h"

#include <QRegularExpression>

namespace tintwork {

// Never truncates: "abc" in a 50-byte slot becomes 3 bytes, a NUL and 46 more NULs; a 60-byte text
// becomes 61 bytes.
QByteArray slotBytes(const QString& text, int slotSize) {
    QByteArray bytes = text.toLocal8Bit();
    bytes.append('\0');
    if (bytes.size() < slotSize)
        bytes.append(QByteArray(slotSize - bytes.size(), '\0'));
    return bytes;
}

QString textBeforeNul(const QByteArray& data) {
    const qsizetype nul = data.indexOf('\0');
    return QString::fromLocal8Bit(nul < 0 ? data : data.left(nul));
}

std::optional<qint32> storedNumber(const QString& text, qint32 max) {
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,10}$"));
    const QString digits = text.trimmed();
    if (!decimal.match(digits).hasMatch())
        return std::nullopt;
    // Ten digits at most fit in qint64, so toLongLong cannot overflow, and the value is checked
    // against max before it is narrowed to qint32.
    const qint64 value = digits.toLongLong();
    return value <= max ? std::optional<qint32>(qint32(value)) : std::nullopt;
}

QString Settings::ReadSetting(const QString& name) const {
    return ReadSettings({name}).constFirst();
}

QStringList Settings::ReadSettings(const QStringList& names) const {
    QStringList texts;
    try {
        HiveSession session(hive_, HiveSession::Read);
        for (const QString& name : names) {
            const auto value = session.value(editionKey(), name);
            texts.append(value ? textBeforeNul(value->data) : QString());
        }
    } catch (const HiveError&) {
        // What could not be read reads as empty text (below).
    }
    // After a failure partway through, names read before it keep their text and the rest get empty
    // text. The list therefore always has one entry per name, which ReadSetting's constFirst
    // relies on.
    while (texts.size() < names.size())
        texts.append(QString());
    return texts;
}

QString Settings::WriteSetting(const QString& name, const QString& value) const {
    try {
        HiveSession session(hive_, HiveSession::Write);
        const auto current = session.value(editionKey(), name);
        if (!current || current->type != REG_SZ)
            return QString();
        session.setValue(editionKey(), name, {REG_SZ, slotBytes(value, current->data.size())});
        session.commit();
        return QString();
    } catch (const HiveError& e) {
        return QString::fromStdString(e.reason());
    }
}

QString Settings::WriteSettings(const QList<SettingText>& values,
                                const HiveWrite& makeWhole) const {
    try {
        HiveSession session(hive_, HiveSession::Write);
        // This runs before the loop, so keys and values it creates are found by value() below.
        if (makeWhole)
            makeWhole(session);
        int written = 0;
        for (const auto& [name, text] : values) {
            const auto current = session.value(editionKey(), name);
            if (!current)
                continue;
            // Text values keep their current size; a value of any other type is rewritten as
            // REG_SZ in a kSlotSize (50-byte) slot.
            const int slot = current->type == REG_SZ ? int(current->data.size()) : kSlotSize;
            session.setValue(editionKey(), name, {REG_SZ, slotBytes(text, slot)});
            ++written;
            // Reports how many values are staged so far; they reach the store only at the commit
            // below.
            if (valueWritten_)
                valueWritten_(written);
        }
        session.commit();
        return QString();
    } catch (const HiveError& e) {
        return QString::fromStdString(e.reason());
    }
}

QString Settings::ReadInstallationCode() const {
    try {
        HiveSession session(hive_, HiveSession::Read);
        const auto value = session.value(kProductKey, QString());
        // The code is read into a buffer of one slot; a longer value does not fit.
        if (!value || value->data.size() > kSlotSize)
            return QString();
        return textBeforeNul(value->data);
    } catch (const HiveError&) {
        // An unreadable code reads as empty text, which the entry record
        // refuses to name a file after (remoteRecordName).
        return QString();
    }
}

} // namespace tintwork
