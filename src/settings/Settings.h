#pragma once

#include "settings/Hive.h"

#include <QString>

namespace tintwork {

inline const QString kProductKey = QStringLiteral("SOFTWARE\\Tintwork");
inline constexpr int kSlotSize = 50;             // bytes of every named value
inline constexpr int kInstallationCodeSize = 16; // the code, 15 characters and its NUL

// The settings of one edition: named text values in the edition key
// "SOFTWARE\Tintwork\<edition>", and the installation code shared by all editions.
// Every call opens the hive, works and closes it; failures are never reported:
// a read that finds nothing gives empty text, a write that cannot happen does nothing.
class Settings {
public:
    Settings(const Hive& hive, const QString& editionName) : hive_(hive), edition_(editionName) {}

    QString editionKey() const { return kProductKey + u'\\' + edition_; }

    QString ReadSetting(const QString& name) const;
    // Replaces the text of an existing REG_SZ value, keeping its slot size;
    // a text too long for the slot grows it. Never creates a key or a value.
    void WriteSetting(const QString& name, const QString& value) const;
    QString ReadInstallationCode() const;

    const Hive& hive() const { return hive_; }

private:
    const Hive& hive_;
    const QString& edition_;
};

// Text as the slot holds it: the bytes, a NUL and fill up to the slot size (at least).
QByteArray slotBytes(const QString& text, int slotSize);
// The bytes before the first NUL, decoded.
QString textBeforeNul(const QByteArray& data);

} // namespace tintwork
