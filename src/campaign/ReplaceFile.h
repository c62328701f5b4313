#pragma once

#include <QString>

namespace tintwork {

// Renames the file `from` to `to`, in place of whatever stands at `to` (which is
// never followed or opened). The system's reason when it failed; empty text when
// renamed. One file per platform, which CMake chooses: ReplaceFileLinux.cpp,
// ReplaceFileWindows.cpp.
QString replaceFile(const QString& from, const QString& to);

} // namespace tintwork
