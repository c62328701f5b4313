#include "shell/MDIForm1.h"

namespace tintwork {

MDIForm1::MDIForm1(Forms& forms) : forms_(forms) {}

QString MDIForm1::statusPanelText(int) const { return QString(); }

} // namespace tintwork
