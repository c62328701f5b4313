#include "game/Desktop.h"

namespace tintwork {

Desktop::Desktop(Forms& forms) : forms_(forms) {}

} // namespace tintwork
