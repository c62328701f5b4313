#pragma once

#include <QString>

#include <algorithm>

namespace tintwork {

// A control character (a line break, a tab, NUL, DEL...) anywhere in the text:
// what a key path, a server setting or an FTP command must never hold.
inline bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace tintwork
