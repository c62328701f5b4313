#include "shell/Main.h"

#include <QCoreApplication>

namespace tintwork {

void Main(Forms& forms, const QString& hivePath, const QString& editionName,
          const GroupDraw& draw) {
    GameState& state = forms.state;
    state.editionName = editionName;
    HiveOpening opening = openHive(hivePath);
    state.useHive(std::move(opening.hive));
    if (!opening.notice.isEmpty())
        forms.platform.messageBox.show(opening.notice, mb::Exclamation);
    startGame(state, editionName, draw);
    forms.showSplash();
}

} // namespace tintwork
