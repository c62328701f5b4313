/*
 * Gives the logo picture and the program icon, both loaded from compiled-in resources; the icon
 * gets one image per listed size.
 */
#include "shell/Artwork.h"

namespace tintwork {

namespace {
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QString iconFile(int size) {
    return QStringLiteral(":/images/tintwork-%1.png").arg(size);
}
} // namespace

QPixmap logoPixmap() {
    return QPixmap(QStringLiteral(":/images/logo.png"));
}

QIcon programIcon() {
    QIcon icon;
    // Each file is added with its own size, so Qt can choose the closest image for each use.
    for (int size : kIconSizes)
        icon.addFile(iconFile(size), QSize(size, size));
    return icon;
}

} // namespace tintwork
