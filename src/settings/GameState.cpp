/*
 * Joins file names onto the state's folders, rebuilds the settings over a newly given hive, and
 * keeps one state created on first use.
 */
#include "settings/GameState.h"

#include "settings/FilePath.h"

namespace tintwork {

QString GameState::programFile(const QString& fileName) const {
    return joinPath(programDir, fileName);
}

QString GameState::dataFile(const QString& fileName) const {
    return joinPath(dataDir, fileName);
}

void GameState::useHive(std::unique_ptr<Hive> newHive) {
    // A null hive leaves settings null.
    settings.reset();
    hive = std::move(newHive);
    if (hive)
        settings = std::make_unique<Settings>(*hive, editionName, valueWritten);
}

GameState& gameState() {
    static GameState state;
    return state;
}

} // namespace tintwork
