/*
 * Shrinks a word-wrapped label's font and grows its height so its text fits above a bottom limit.
 */
#include "app/TextFit.h"

#include <QLabel>

#include <algorithm>

namespace tintwork {

namespace {

constexpr double kSmallestPointSize = 6.0;

int neededHeight(const QLabel& label) {
    return label.heightForWidth(label.width());
}

} // namespace

void fitLabelText(QLabel& label, int bottom) {
    // A label already taller than the gap to bottom keeps its own height as room.
    const int room = std::max(label.height(), bottom - label.y());
    QFont font = label.font();
    while (neededHeight(label) > room && font.pointSizeF() - 0.25 >= kSmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        label.setFont(font);
    }
    if (const int needed = neededHeight(label); needed > label.height())
        label.resize(label.width(), std::min(needed, room));
}

} // namespace tintwork
