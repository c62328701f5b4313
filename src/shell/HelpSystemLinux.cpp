/*
 * Reports Linux as the system whose tagged help lines are read.
 */
#include "shell/HelpFile.h"

namespace tintwork {

HelpSystem thisHelpSystem() {
    return HelpSystem::Linux;
}

} // namespace tintwork
