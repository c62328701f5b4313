#include "shell/frmSplash.h"

namespace tintwork {

frmSplash::frmSplash(Forms& forms) : forms_(forms) {}

} // namespace tintwork
