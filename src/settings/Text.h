#pragma once

#include <QString>

#include <algorithm>

namespace tintwork {

// A control character: U+0000-U+001F (a line break, a tab, NUL...), DEL and
// U+0080-U+009F.
inline bool isControlCharacter(QChar c) {
    return c.category() == QChar::Other_Control;
}

// A control character anywhere in the text: what a key path, a server setting
// or an FTP command must never hold.
inline bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(), isControlCharacter);
}

} // namespace tintwork
