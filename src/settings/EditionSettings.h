#pragma once

#include "settings/Settings.h"

#include <QList>
#include <QString>

#include <optional>
#include <tuple>

namespace tintwork {

// The values of the edition key, each declared here once: its name, its
// first-run text and how a text it could not have written reads. The table
// `setting::kEditionKey` below lists them in the order a first run creates
// them; the first run, the readers and the tests all take them from there.
// Nobody else spells a value's name or the texts "TRUE" and "FALSE".

// A stored counter: a decimal number 0..2^31-1, spaces around it allowed; anything
// else counts as 0.
qint32 storedCounter(const QString& text);

// What a first run's values depend on.
struct FirstRun {
    QString startingDate; // the start's general date (see generalDateText)
    int tileCount = 0;
};

// A value by its name; its text as stored.
struct NamedSetting {
    QString name;
    QString text(const Settings& settings) const { return settings.ReadSetting(name); }
    SettingText withText(const QString& text) const { return {name, text}; }
};

// The first start's general date, kept as text; read as stored.
struct DateSetting : NamedSetting {
    QList<SettingText> firstRunValues(const FirstRun& run) const {
        return {withText(run.startingDate)};
    }
};

// A switch stored as "TRUE" or "FALSE".
struct FlagSetting : NamedSetting {
    struct Rule {
        bool firstRun;   // what a first run stores
        bool unreadable; // what any other text reads as, a missing value's empty text included
    } rule;
    bool read(const Settings& settings) const;
    // The stored switch when the text is exactly "TRUE" or "FALSE", else nothing.
    std::optional<bool> stored(const Settings& settings) const;
    // As Settings::WriteSetting: the reason of a failure, or empty text.
    QString write(const Settings& settings, bool on) const;
    SettingText value(bool on) const;
    QList<SettingText> firstRunValues(const FirstRun&) const { return {value(rule.firstRun)}; }
};

// A counter (see storedCounter): 0 on a first run, and 0 when unreadable.
struct CounterSetting : NamedSetting {
    qint32 read(const Settings& settings) const { return storedCounter(text(settings)); }
    SettingText value(qint32 count) const { return withText(QString::number(count)); }
    QList<SettingText> firstRunValues(const FirstRun&) const { return {value(0)}; }
};

// Puzzle1..PuzzleN*N: the cell a tile stands on; on a first run its own number.
// An unreadable cell is repaired by the board's load (repairArrangement).
struct TileCellSetting {
    QString name(int tile) const;
    // The texts of Puzzle1..Puzzle<tileCount>, read in one go.
    QStringList texts(const Settings& settings, int tileCount) const;
    SettingText value(int tile, int cell) const { return {name(tile), QString::number(cell)}; }
    QList<SettingText> firstRunValues(const FirstRun& run) const;
};

namespace setting {
// The player used the complete command; an unreadable flag counts as used, so
// a damaged store never opens the campaign.
inline const FlagSetting CompleteHelp{{QStringLiteral("CompleteHelp")},
                                      {.firstRun = false, .unreadable = true}};
inline const FlagSetting SoundEffect{{QStringLiteral("SoundEffect")},
                                     {.firstRun = true, .unreadable = false}};
inline const DateSetting StartingDate{{QStringLiteral("StartingDate")}};
inline const CounterSetting Moves{{QStringLiteral("Moves")}};
inline const CounterSetting Duration{{QStringLiteral("Duration")}};
inline const CounterSetting Correct{{QStringLiteral("Correct")}};
inline const TileCellSetting Puzzle{};

// Every value of the edition key, in the order a first run creates them.
inline const auto kEditionKey =
    std::tie(CompleteHelp, SoundEffect, StartingDate, Moves, Duration, Correct, Puzzle);
} // namespace setting

// Every value of the edition key with its first-run text, in the table's order.
QList<SettingText> firstRunValues(const FirstRun& run);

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
