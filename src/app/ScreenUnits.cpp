/*
 * Converts between twips and pixels and works out where a window opens: placeWindow shrinks the
 * size to the area's room, centres the outer frame with centredTopLeft, then clamps it with
 * keptInside.
 */
#include "app/ScreenUnits.h"

#include <algorithm>
#include <cmath>

namespace tintwork::layout {

int toPixels(float twips) {
    return int(std::lround(twips / kTwipsPerPixel));
}

QRect toPixels(const QRect& twips) {
    return {toPixels(float(twips.x())), toPixels(float(twips.y())), toPixels(float(twips.width())),
            toPixels(float(twips.height()))};
}

float toTwips(int pixels) {
    return float(pixels * kTwipsPerPixel);
}

QPoint centredTopLeft(QSize outer, const QRect& area) {
    // Negative free space rounds down too: free -3 gives -(4/2) = -2, while free 3 gives 1.
    const auto half = [](int free) { return free >= 0 ? free / 2 : -((1 - free) / 2); };
    return {area.x() + half(area.width() - outer.width()),
            area.y() + half(area.height() - outer.height())};
}

QPoint keptInside(const QRect& outer, const QRect& area) {
    return {std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())),
            std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height()))};
}

Placement placeWindow(QSize size, QSize decoration, const QRect& over, const QRect& area) {
    if (area.isEmpty())
        return {size, centredTopLeft(size + decoration, over)};
    // At least one pixel each way, even when the decoration alone fills the area.
    const QSize room = (area.size() - decoration).expandedTo(QSize(1, 1));
    const QSize fitted = size.boundedTo(room);
    const QSize outer = fitted + decoration;
    return {fitted, keptInside(QRect(centredTopLeft(outer, over), outer), area)};
}

} // namespace tintwork::layout
