#pragma once

#include "settings/Hive.h"
#include "settings/Preferences.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <limits>
#include <memory>

namespace tintwork {

// The state that every window of the program shares, set up once at start-up and
// alive for the whole process.
struct GameState {
    int N = 5;                        // tiles per side
    QString editionName;              // names the settings key; shown in titles
    QDateTime StartTime;              // this start; stored as "StartingDate" on a first run
    qint32 Moves = 0;                 // exchanges made in this game
    qint32 Duration = 0;              // seconds played in this game
    qint32 CorrectCount = 0;          // tiles on their home cells, recounted with the status bar
    std::array<qint16, 101> Puzzle{}; // Puzzle[i]: the cell on which tile i stands (1..N*N)
    // One tile in twips, at which the board is laid out: taken from tile 1 when
    // the board loads, changed by the frame's resizing.
    float TileWidth = 0;
    float TileHeight = 0;
    // The sound switch and the edge marks, loaded with the board.
    Preferences preferences;

    QString programDir; // where the wave files, the help file and campaign.ini live
    QString dataDir;    // the player's own folder, beside the store: the record file
    std::unique_ptr<Hive> hive;
    std::unique_ptr<Settings> settings;
    // Handed to every Settings made: only the test programs set it (a pause inside
    // the close's write), the game never does.
    Settings::ValueWritten valueWritten = nullptr;

    int tileCount() const { return N * N; }
    // A file in the program's directory, with exactly one separator before its name.
    QString programFile(const QString& fileName) const;
    // A file in the player's data folder, joined the same way.
    QString dataFile(const QString& fileName) const;
    // Points the settings at a hive (the edition name is read at every call).
    void useHive(std::unique_ptr<Hive> newHive);
};

// One more on a counter, which stays at its largest value instead of overflowing.
inline void countUp(qint32& counter) {
    if (counter < std::numeric_limits<qint32>::max())
        ++counter;
}

// The one process-wide game state.
GameState& gameState();

} // namespace tintwork
