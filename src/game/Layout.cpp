#include "game/Layout.h"

#include <cmath>

namespace tintwork::layout {

int toPixels(float twips) {
    return int(std::lround(twips / kTwipsPerPixel));
}
float toTwips(int pixels) {
    return float(pixels * kTwipsPerPixel);
}

float tileLeft(int cell, int n, float tileWidth) {
    return kTileOrigin + float((cell - 1) % n) * tileWidth;
}

float tileTop(int cell, int n, float tileHeight) {
    return kTileOrigin + float((cell - 1) / n) * tileHeight;
}

float boardWidth(int n, float tileWidth) {
    return float(n) * tileWidth + kBoardMargin;
}
float boardHeight(int n, float tileHeight) {
    return float(n) * tileHeight + kBoardMargin;
}

QRect tileRectPixels(int cell, int n, TileSize tile) {
    const float left = tileLeft(cell, n, tile.width);
    const float top = tileTop(cell, n, tile.height);
    const int x = toPixels(left);
    const int y = toPixels(top);
    return QRect(x, y, toPixels(left + tile.width) - x, toPixels(top + tile.height) - y);
}

QSize boardSizePixels(int n, TileSize tile) {
    return QSize(toPixels(boardWidth(n, tile.width)), toPixels(boardHeight(n, tile.height)));
}

QSizeF initialFrameSize(int n, TileSize tile, QSizeF screen) {
    const float gridWidth = float(n) * tile.width;
    const float gridHeight = float(n) * tile.height;
    return QSizeF(screen.width() > gridWidth ? gridWidth + kWidthAllowance : screen.width(),
                  screen.height() > gridHeight ? gridHeight + kHeightAllowance : screen.height());
}

namespace {

const TileSize kMinTile{kMinTileWidth, kMinTileHeight};

TileSize fromWidth(float tileWidth) {
    return {std::floor(tileWidth), std::floor(0.75f * std::floor(tileWidth))};
}

TileSize fromHeight(float tileHeight) {
    const float h = std::floor(tileHeight);
    return {std::floor(h * 4.0f / 3.0f), h};
}

bool belowMinimum(TileSize t) {
    return t.width < kMinTileWidth || t.height < kMinTileHeight;
}

} // namespace

ResizeOutcome resizeFrame(WindowState state, float width, float height, float lastWidth,
                          int lastHeight, float maximizedExtent, TileSize current, int n) {
    ResizeOutcome out{false, current, width, height};
    if (state == WindowState::Minimized)
        return out;
    out.layout = true;
    if (state == WindowState::Maximized) {
        out.tile = fromWidth((maximizedExtent - kHeightAllowance) / float(n));
        if (belowMinimum(out.tile))
            out.tile = kMinTile;
        return out;
    }
    if (width != lastWidth) {
        if (width > float(n) * kMinTileWidth + kWidthAllowance) {
            out.tile = fromWidth((width - kWidthAllowance) / float(n));
        } else {
            out.tile = kMinTile;
            out.frameWidth = float(n) * out.tile.width + kWidthAllowance;
        }
        out.frameHeight = float(n) * out.tile.height + kHeightAllowance;
    } else if (int(std::lround(height)) != lastHeight) {
        // The bound is a 16-bit sum; with n up to 10 it never overflows.
        const int bound = n * int(kMinTileHeight) + int(kHeightAllowance);
        if (height > float(bound)) {
            out.tile = fromHeight((height - kHeightAllowance) / float(n));
        } else {
            out.tile = kMinTile;
            out.frameHeight = float(n) * out.tile.height + kHeightAllowance;
        }
        out.frameWidth = float(n) * out.tile.width + kWidthAllowance;
    }
    return out;
}

} // namespace tintwork::layout
