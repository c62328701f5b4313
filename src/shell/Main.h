#pragma once

#include "settings/Startup.h"
#include "shell/Forms.h"

#include <optional>

namespace tintwork {

// The start-up procedure: fixes the shared game state, makes sure the store
// exists, restores the counters and hands over to the windows (the splash screen).
// An edge marks choice from the command line is stored first, so the board shows it.
void Main(Forms& forms, const QString& hivePath, const QString& editionName, const GroupDraw& draw,
          std::optional<bool> edgeMarks = std::nullopt);

} // namespace tintwork
