#pragma once

#include "settings/Settings.h"

#include <QList>
#include <QString>

#include <optional>

namespace tintwork {

// The values of the edition key, each declared here once: its name, its
// first-run text and its typed reading and writing. Nobody else spells a
// value's name or the texts "TRUE" and "FALSE".

// A stored counter: a decimal number 0..2^31-1, spaces around it allowed; anything
// else counts as 0.
qint32 storedCounter(const QString& text);

// A value by its name; its text as stored.
struct NamedSetting {
    QString name;
    QString text(const Settings& settings) const { return settings.ReadSetting(name); }
    SettingText withText(const QString& text) const { return {name, text}; }
};

// A switch stored as "TRUE" or "FALSE". Any other text, a missing value's empty
// text included, reads as `otherText`.
struct FlagSetting : NamedSetting {
    bool firstRun;
    bool otherText;
    bool read(const Settings& settings) const;
    // The stored switch when the text is exactly "TRUE" or "FALSE", else nothing.
    std::optional<bool> stored(const Settings& settings) const;
    // As Settings::WriteSetting: the reason of a failure, or empty text.
    QString write(const Settings& settings, bool on) const;
    SettingText value(bool on) const;
};

// A counter (see storedCounter); 0 on a first run.
struct CounterSetting : NamedSetting {
    qint32 read(const Settings& settings) const { return storedCounter(text(settings)); }
    SettingText value(qint32 count) const { return withText(QString::number(count)); }
};

// Puzzle1..PuzzleN*N: the cell a tile stands on; on a first run its own number.
struct TileCellSetting {
    QString name(int tile) const;
    // The texts of Puzzle1..Puzzle<tileCount>, read in one go.
    QStringList texts(const Settings& settings, int tileCount) const;
    SettingText value(int tile, int cell) const { return {name(tile), QString::number(cell)}; }
};

namespace setting {
// The player used the complete command; an unreadable flag counts as used, so
// a damaged store never opens the campaign.
inline const FlagSetting CompleteHelp{{QStringLiteral("CompleteHelp")}, false, true};
inline const FlagSetting SoundEffect{{QStringLiteral("SoundEffect")}, true, false};
// The first start's general date (see generalDateText).
inline const NamedSetting StartingDate{QStringLiteral("StartingDate")};
inline const CounterSetting Moves{{QStringLiteral("Moves")}};
inline const CounterSetting Duration{{QStringLiteral("Duration")}};
inline const CounterSetting Correct{{QStringLiteral("Correct")}};
inline const TileCellSetting Puzzle{};
} // namespace setting

// Every value of the edition key with its first-run text, in the order a first
// run creates them.
QList<SettingText> firstRunValues(const QString& startingDate, int tileCount);

// The player's own preferences live under a key of their own, shared by every
// edition, so that the edition key's values, their list and their order stay as
// they are: "SOFTWARE\Tintwork\Preferences".
inline const QString kPreferencesKey = kProductKey + QStringLiteral("\\Preferences");

// A preference stored as "TRUE" or "FALSE" in the preferences key. Unlike the
// edition's values it is made when first written; a missing or unreadable value,
// or any other text, reads as `byDefault`.
struct PreferenceFlag {
    QString name;
    bool byDefault;
    bool read(const Hive& hive) const;
    // Stores the choice, making the key and the value when they are missing. Gives
    // the reason of a failure, empty when the choice was stored.
    QString write(const Hive& hive, bool on) const;
};

namespace preference {
// Every edge carries a mark of its colour, for players who cannot tell the colours apart.
inline const PreferenceFlag EdgeMarks{QStringLiteral("EdgeMarks"), false};
} // namespace preference

} // namespace tintwork
