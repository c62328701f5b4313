/*
 * Sets up the application, fills the shared game state with the program folder, the build's
 * edition and the store opened from its default file, then starts the game with a clock-seeded
 * draw.
 */
#include "Version.h"
#include "settings/GameState.h"
#include "settings/Startup.h"

#include <QApplication>

using namespace tintwork;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kProductName));

    GameState& state = gameState();
    state.programDir = QCoreApplication::applicationDirPath();
    state.editionName = QString::fromUtf8(kBuildEdition);
    HiveOpening opening = openHive(Hive::defaultFilePath());
    state.useHive(std::move(opening.hive));
    startGame(state, QString::fromUtf8(kBuildEdition), clockSeededDraw());
    return 0;
}
