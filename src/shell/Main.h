#pragma once

#include "settings/Startup.h"
#include "shell/Forms.h"

namespace tintwork {

// The start-up procedure: fixes the shared game state, makes sure the store
// exists, restores the counters and hands over to the windows (the splash screen).
void Main(Forms& forms, const QString& hivePath, const QString& editionName, const GroupDraw& draw);

} // namespace tintwork
