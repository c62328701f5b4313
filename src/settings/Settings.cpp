#include "settings/Settings.h"

namespace tintwork {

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

QString Settings::ReadSetting(const QString& name) const {
    try {
        HiveSession session(hive_, HiveSession::Read);
        const auto value = session.value(editionKey(), name);
        return value ? textBeforeNul(value->data) : QString();
    } catch (const HiveError&) {
        return QString();
    }
}

void Settings::WriteSetting(const QString& name, const QString& value) const {
    try {
        HiveSession session(hive_, HiveSession::Write);
        const auto current = session.value(editionKey(), name);
        if (!current || current->type != REG_SZ)
            return;
        session.setValue(editionKey(), name, {REG_SZ, slotBytes(value, current->data.size())});
        session.commit();
    } catch (const HiveError&) {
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
        return QString();
    }
}

} // namespace tintwork
