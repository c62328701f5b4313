#pragma once

#include "settings/EditionSettings.h"
#include "settings/GameState.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace tintwork {

// One draw for a group of the installation code: a whole number 0..999.
using GroupDraw = std::function<int()>;
// Draws from the system's secure random source: an installation code cannot be
// guessed from the time of the first run.
GroupDraw systemDraw();

// Four draws joined as ddd-ddd-ddd-ddd, each group with its leading zeros.
QString makeInstallationCode(const GroupDraw& draw);

// The locale's general date: short date followed by the long time.
QString generalDateText(const QDateTime& when);

// The hive that start-up found, and what to tell the player about it (empty when
// all is well).
struct HiveOpening {
    std::unique_ptr<Hive> hive;
    QString notice;
};
// Opens the hive file: a corrupt file, or one that is not a hive, is moved aside
// with its journal and replaced by a new one; a hive that cannot be read or written
// gives a hive in memory, so the game still runs. `firstWrite` (if given) goes into
// the health check's transaction of a sound file (see Hive::check); a new file that
// replaces a damaged one gets it later, from InitSettings, after the player is told.
HiveOpening openHive(const QString& location, const HiveWrite& firstWrite = {});

// What the player is told when the game could not be saved when the board closed.
QString saveFailedNotice(const QString& location, const QString& reason);
// What the player is told, once, when a setting written during play could not be
// stored; the close stores it again with the game.
QString writeFailedNotice(const QString& location, const QString& reason);
// What the player is told when the edge marks choice of the command line could
// not be stored.
QString edgeMarksNotStoredText(const QString& reason);

// First-run set-up of the store: the product key with the installation code, the
// edition key with its first values (see firstRunValues). One transaction: a start cut short leaves
// the edition key complete or absent. Values missing from an existing edition key are added with
// their first-run values; existing values are never changed.
void InitSettings(const GameState& state, const GroupDraw& draw);
// InitSettings' changes, inside a writing session that the caller commits; it needs
// the state's edition, clock and size, not its store.
HiveWrite firstRunWrite(const GameState& state, const GroupDraw& draw);

// Main's steps before the windows, in two parts around the notice about the store.
// openGame: edition, size and clock, then the store (openHive, with the first run's
// values in its health check's transaction); gives the notice. loadGame:
// InitSettings (for a store that did not take them yet) and the counters.
QString openGame(GameState& state, const QString& hivePath, const QString& editionName,
                 const GroupDraw& draw);
void loadGame(GameState& state, const GroupDraw& draw);
// Both parts on a store already in the state.
void startGame(GameState& state, const QString& editionName, const GroupDraw& draw);

} // namespace tintwork
