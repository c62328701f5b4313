#include "shell/Main.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tintwork {

void Main(Forms& forms, const QString& hivePath, const QString& editionName,
          const GroupDraw& draw) {
    GameState& state = forms.state;
    state.editionName = editionName;
    // What the program writes for the player goes beside the store, never into
    // the program's folder, which an installed program cannot write.
    state.dataDir = QFileInfo(hivePath).absolutePath();
    HiveOpening opening = openHive(hivePath);
    state.useHive(std::move(opening.hive));
    if (!opening.notice.isEmpty())
        forms.platform.messageBox.show(opening.notice, mb::Exclamation);
    startGame(state, editionName, draw);
    forms.showSplash();
}

} // namespace tintwork
