#pragma once

#include <QIcon>
#include <QPixmap>

namespace tintwork {

// The pictures compiled into the program (drawn by scripts/make-images).

// The product name in coloured letters, 181 x 42, on light grey.
QPixmap logoPixmap();
// The program's icon in every size drawn; the window icon of every window.
QIcon programIcon();

} // namespace tintwork
