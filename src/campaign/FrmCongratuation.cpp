#include "campaign/FrmCongratuation.h"

namespace tintwork {

FrmCongratuation::FrmCongratuation(Forms& forms) : forms_(forms) {}

} // namespace tintwork
