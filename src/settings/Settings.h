#pragma once

#include "settings/Hive.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tintwork {

// A value name and its new text.
using SettingText = std::pair<QString, QString>;

inline const QString kProductKey = QStringLiteral("SOFTWARE\\Tintwork");
inline constexpr int kSlotSize = 50;             // bytes of every named value
inline constexpr int kInstallationCodeSize = 16; // the code, 15 characters and its NUL

// "SOFTWARE\Tintwork\<edition>".
inline QString editionKeyOf(const QString& editionName) {
    return kProductKey + u'\\' + editionName;
}

// The settings of one edition: named text values in the edition key
// "SOFTWARE\Tintwork\<edition>", and the installation code shared by all editions.
// Every call opens the hive, works and closes it. A read that finds nothing gives
// empty text; a write that has nothing to replace does nothing, and one that fails
// says why.
class Settings {
public:
    // Told the count of values written so far after each value of a combined write.
    using ValueWritten = void (*)(int written);

    Settings(const Hive& hive, const QString& editionName, ValueWritten valueWritten = nullptr)
        : hive_(hive), edition_(editionName), valueWritten_(valueWritten) {}
    // The name is held by reference: a temporary would be gone by the first call.
    Settings(const Hive&, QString&&, ValueWritten = nullptr) = delete;

    QString editionKey() const { return editionKeyOf(edition_); }

    QString ReadSetting(const QString& name) const;
    // The texts of several values, in their order, read through one connection
    // (start-up reads many values in a row); each as ReadSetting gives it.
    QStringList ReadSettings(const QStringList& names) const;
    // Replaces the text of an existing REG_SZ value, keeping its slot size;
    // a text too long for the slot grows it. Never creates a key or a value.
    // The reason when the store could not be written (a full disk, say), else
    // empty text: a missing value is not a failure.
    QString WriteSetting(const QString& name, const QString& value) const;
    // Writes all the values in one write session: they reach the store together or
    // not at all, and a second copy of the program writing at the same moment waits
    // for it. `makeWhole` (if given) runs first in the same session, so that it can
    // create what the values need. A value that still does not exist is left out,
    // as by WriteSetting; a value of another type than text is stored as text in a
    // slot of its own size (these are the game's values, which only this program
    // writes). The reason of a failure, empty when everything was stored.
    QString WriteSettings(const QList<SettingText>& values, const HiveWrite& makeWhole = {}) const;
    QString ReadInstallationCode() const;

    const Hive& hive() const { return hive_; }

private:
    const Hive& hive_;
    const QString& edition_;    // read at every call: the holder may change it
    ValueWritten valueWritten_; // a test program's hook; none in the game
};

// Text as the slot holds it: the bytes, a NUL and fill up to the slot size (at least).
QByteArray slotBytes(const QString& text, int slotSize);
// The bytes before the first NUL, decoded.
QString textBeforeNul(const QByteArray& data);
// A stored whole number 0..max in decimal, spaces around it allowed; nothing for
// any other text.
std::optional<qint32> storedNumber(const QString& text, qint32 max);

} // namespace tintwork
