#include "shell/HelpWindow.h"

namespace tintwork {

HelpWindow::HelpWindow(Forms& forms) : forms_(forms) {}

bool HelpWindow::load(const QString& path, QString* problem) {
    *problem = QStringLiteral("The help file \"%1\" is not available.").arg(path);
    return false;
}

} // namespace tintwork
