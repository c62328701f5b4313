#include "shell/frmAbout.h"

namespace tintwork {

frmAbout::frmAbout(Forms& forms) : forms_(forms) {}

bool frmAbout::GetKeyValue(quint32, const QString&, const QString&, QString& KeyVal) {
    KeyVal.clear();
    return false;
}

void frmAbout::StartSysInfo() {}

} // namespace tintwork
