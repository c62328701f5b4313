#include "shell/Main.h"

namespace tintwork {

void Main(Forms& forms, const QString& hivePath, const QString& editionName, const GroupDraw& draw,
          std::optional<bool> edgeMarks) {
    GameState& state = forms.state;
    // What the program writes for the player goes beside the store, never into
    // the program's folder, which an installed program cannot write. The entry
    // form makes the folder: an edition without the campaign leaves none behind.
    state.dataDir = Hive::dataFolderFor(hivePath);
    const QString notice = openGame(state, hivePath, editionName, draw);
    if (!notice.isEmpty())
        forms.platform.messageBox.show(notice, mb::Exclamation);
    loadGame(state, draw);
    if (edgeMarks) {
        const QString failure = preference::EdgeMarks.write(*state.hive, *edgeMarks);
        if (!failure.isEmpty())
            forms.platform.messageBox.show(edgeMarksNotStoredText(failure), mb::Exclamation);
    }
    forms.showSplash();
}

} // namespace tintwork
