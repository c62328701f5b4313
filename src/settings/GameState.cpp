#include "settings/GameState.h"

namespace tintwork {

namespace {

QString joinPath(const QString& dir, const QString& fileName) {
    if (dir.endsWith(u'/') || dir.endsWith(u'\\'))
        return dir + fileName;
    return dir + u'/' + fileName;
}

} // namespace

QString GameState::programFile(const QString& fileName) const {
    return joinPath(programDir, fileName);
}

QString GameState::dataFile(const QString& fileName) const {
    return joinPath(dataDir, fileName);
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
