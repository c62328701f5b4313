#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tintwork::layout {

// Screen arithmetic every window shares: twips and pixels, where a window opens.

// Windows are designed in twips: 1/1440 inch, 15 to a pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

// The one conversion for every window: to the nearest pixel, halves away from zero.
int toPixels(float twips);
float toTwips(int pixels);
// A control's rectangle as the fixed forms are designed: left, top, width and
// height in twips, each converted on its own.
QRect toPixels(const QRect& twips);

// Top-left corner that centres an outer size on an area; halves round down.
QPoint centredTopLeft(QSize outer, const QRect& area);

// The top-left corner of `outer` moved into `area` as far as it fits there;
// when it is larger than the area, its top and left edges stay visible.
QPoint keptInside(const QRect& outer, const QRect& area);

// Where a window opens: its own size, reduced in each extent where it would
// not fit into `area` with the window manager's `decoration`, and the top-left
// corner of its outer frame, centred on `over` and kept inside `area`. A size
// that fits is left as it is. An empty area (no screen known) limits nothing.
struct Placement {
    QSize size;
    QPoint topLeft;
    bool operator==(const Placement&) const = default;
};
Placement placeWindow(QSize size, QSize decoration, const QRect& over, const QRect& area);

} // namespace tintwork::layout
