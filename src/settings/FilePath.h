#pragma once

#include <QString>

namespace tintwork {

// A file in a folder with exactly one separator before its name: a folder that
// already ends in / or \ keeps it, any other gets /, which Qt takes on every platform.
inline QString joinPath(const QString& folder, const QString& fileName) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + fileName;
    return folder + u'/' + fileName;
}

} // namespace tintwork
