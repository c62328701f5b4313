#include "settings/GameState.h"

namespace tintwork {

QString GameState::programFile(const QString& fileName) const {
    if (programDir.endsWith(u'/') || programDir.endsWith(u'\\'))
        return programDir + fileName;
    return programDir + u'/' + fileName;
}

void GameState::useHive(std::unique_ptr<Hive> newHive) {
    settings.reset();
    hive = std::move(newHive);
    if (hive)
        settings = std::make_unique<Settings>(*hive, editionName);
}

GameState& gameState() {
    static GameState state;
    return state;
}

} // namespace tintwork
