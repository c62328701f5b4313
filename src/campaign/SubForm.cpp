#include "campaign/SubForm.h"

namespace tintwork {

SubForm::SubForm(Forms& forms) : forms_(forms) {}

} // namespace tintwork
