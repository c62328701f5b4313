// The store file, as anyone who can write the player's data folder may leave it,
// through start-up's real steps: the health check with the first run's write
// (openGame), the first run and the counters (loadGame), the board's load, a move
// and the close's save. Whatever the file holds, the game that comes out is whole.

#include "GameChecks.h"
#include "settings/Startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tintwork;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tintwork/hive.sqlite3"));
    QDir().mkpath(dir.filePath(QStringLiteral("tintwork")));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(fuzz::bytesOf(data, size));
    }

    GameState state;
    const GroupDraw draw = [] { return 7; };
    openGame(state, path, QStringLiteral("Demo"), draw);
    loadGame(state, draw);

    Board board(state);
    board.load(*state.settings);
    fuzz::expectWholeGame(board, state);

    board.exchange(1, 2);
    board.save(*state.settings);
    return 0;
}
