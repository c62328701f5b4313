#include "shell/PlatformServices.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef MessageBox // our own class's name

namespace tintwork {

// The system's own answers through the wide calls, so that a name outside the
// ANSI code page keeps its characters; the record writes them as its other fields.
QString OsSystemNames::machineName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? QString::fromWCharArray(name, int(size)) : QString();
}

QString OsSystemNames::logonName() {
    wchar_t name[257] = {}; // UNLEN + 1
    DWORD size = 257;
    // The size returned counts the terminator.
    return GetUserNameW(name, &size) && size > 0 ? QString::fromWCharArray(name, int(size - 1))
                                                 : QString();
}

QString OsSystemNames::systemInfoProgram() {
    return QString(); // Windows' own registry says where its tool is (see KeyLookup)
}

} // namespace tintwork
