/*
 * Places the board's tiles in twips and pixels, and applies the frame's resize rule. resizeFrame
 * takes the tile from whichever extent changed and sizes the other extent to match. fitFrame
 * shrinks that result one pixel at a time until it fits the room. tileFitting picks the tile for a
 * frame size the rule did not choose. Tiles keep a 4:3 width to height ratio, floored to whole
 * twips, and never go below the minimum tile.
 */
#include "game/Layout.h"

#include <algorithm>
#include <cmath>

namespace tintwork::layout {

float tileLeft(int cell, int n, float tileWidth) {
    // Cells run row by row from 1: with n = 4, cell 6 lies in column 1 and row 1 (both counted
    // from 0), one tile right of the origin.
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
    // Each extent is decided on its own: the allowance is added only when the screen exceeds the
    // bare grid, otherwise the screen's extent is used with no allowance.
    return QSizeF(screen.width() > gridWidth ? gridWidth + kWidthAllowance : screen.width(),
                  screen.height() > gridHeight ? gridHeight + kHeightAllowance : screen.height());
}

namespace {

const TileSize kMinTile{kMinTileWidth, kMinTileHeight};

TileSize fromWidth(float tileWidth) {
    // Width 1000.7 gives 1000 x 750; the height comes from the already floored width.
    return {std::floor(tileWidth), std::floor(0.75f * std::floor(tileWidth))};
}

TileSize fromHeight(float tileHeight) {
    const float h = std::floor(tileHeight);
    // Height 601 gives 801 x 601 (801.33 floored).
    return {std::floor(h * 4.0f / 3.0f), h};
}

bool belowMinimum(TileSize t) {
    return t.width < kMinTileWidth || t.height < kMinTileHeight;
}

} // namespace

ResizeOutcome resizeFrame(const FrameChange& change, int n) {
    const auto [state, width, height, lastWidth, lastHeight, maximizedExtent, current] = change;
    // Unless changed below, the board keeps its current tile and the frame keeps the size it was
    // given.
    ResizeOutcome out{false, current, width, height};
    if (state == WindowState::Minimized)
        return out;
    out.layout = true;
    if (state == WindowState::Maximized) {
        // With n = 5 and a client height of 9000, (9000 - 1500) / 5 = 1500, so the tile is 1500 x
        // 1125; the frame's size is left as given.
        out.tile = fromWidth((maximizedExtent - kHeightAllowance) / float(n));
        if (belowMinimum(out.tile))
            out.tile = kMinTile;
        return out;
    }
    // The width is checked first, so when both extents changed only the width sets the tile.
    if (width != lastWidth) {
        if (width > float(n) * kMinTileWidth + kWidthAllowance) {
            // With n = 4 and width 5000, the tile is 1100 x 825 and the height becomes 4 * 825 +
            // 1500 = 4800.
            out.tile = fromWidth((width - kWidthAllowance) / float(n));
        } else {
            out.tile = kMinTile;
            // A width at or below the smallest frame (3780 for n = 4) snaps back to it.
            out.frameWidth = float(n) * out.tile.width + kWidthAllowance;
        }
        out.frameHeight = float(n) * out.tile.height + kHeightAllowance;
        out.driver = Driver::Width;
    } else if (int(std::lround(height)) != lastHeight) {
        // The bound is a 16-bit sum; with n up to 10 it never overflows.
        const int bound = n * int(kMinTileHeight) + int(kHeightAllowance);
        // With n = 4 the bound is 3900; height 5100 gives tile 1200 x 900 and width 4 * 1200 + 600
        // = 5400.
        if (height > float(bound)) {
            out.tile = fromHeight((height - kHeightAllowance) / float(n));
        } else {
            out.tile = kMinTile;
            out.frameHeight = float(n) * out.tile.height + kHeightAllowance;
        }
        out.frameWidth = float(n) * out.tile.width + kWidthAllowance;
        out.driver = Driver::Height;
    }
    // When neither extent changed, the board is laid out again with the current tile and the
    // driver stays None.
    return out;
}

namespace {

// Compared in pixels, so twip rounding cannot reject a frame whose pixel size equals the room.
bool fits(const ResizeOutcome& frame, QSize roomPixels) {
    return toPixels(frame.frameWidth) <= roomPixels.width() &&
           toPixels(frame.frameHeight) <= roomPixels.height();
}

// The rule applied to a frame whose `driver` extent changed to `extent`.
ResizeOutcome ruleFor(Driver driver, float extent, const ResizeOutcome& from, int n) {
    // A last size that differs from the new one in the driving extent only.
    if (driver == Driver::Height)
        return resizeFrame({.width = from.frameWidth,
                            .height = extent,
                            .lastWidth = from.frameWidth,
                            .lastHeight = -1,
                            .current = from.tile},
                           n);
    // A lastWidth of -1 never equals a real width, so resizeFrame takes its width branch and
    // derives the height anew.
    return resizeFrame({.width = extent,
                        .height = from.frameHeight,
                        .lastWidth = -1,
                        .lastHeight = -1,
                        .current = from.tile},
                       n);
}

} // namespace

ResizeOutcome fitFrame(const ResizeOutcome& outcome, QSizeF room, int n) {
    const QSize roomPixels(toPixels(float(room.width())), toPixels(float(room.height())));
    if (fits(outcome, roomPixels))
        return outcome;
    // An outcome with no driver is shrunk by its width.
    const Driver driver = outcome.driver == Driver::Height ? Driver::Height : Driver::Width;
    const bool byHeight = driver == Driver::Height;
    // One pixel at a time from the largest extent the room allows: the rule's
    // other extent grows with this one, so the first that fits is the largest.
    const int start = std::min(toPixels(byHeight ? outcome.frameHeight : outcome.frameWidth),
                               byHeight ? roomPixels.height() : roomPixels.width());
    const int smallest = toPixels(byHeight ? float(n) * kMinTileHeight + kHeightAllowance
                                           : float(n) * kMinTileWidth + kWidthAllowance);
    for (int pixels = start; pixels > smallest; --pixels) {
        ResizeOutcome candidate = ruleFor(driver, toTwips(pixels), outcome, n);
        if (fits(candidate, roomPixels))
            return candidate;
    }
    // Reached when no larger frame fits: the smallest frame is returned even if it does not fit
    // the room.
    return ruleFor(driver, toTwips(smallest), outcome, n);
}

TileSize tileFitting(float width, float height, int n) {
    const TileSize byWidth = fromWidth((width - kWidthAllowance) / float(n));
    const TileSize byHeight = fromHeight((height - kHeightAllowance) / float(n));
    // The narrower of the two fits both extents: the width-driven tile is no
    // taller than the rule makes the frame, the height-driven one no wider.
    const TileSize tile = byHeight.width < byWidth.width ? byHeight : byWidth;
    // A tile below the minimum is replaced by the minimum tile, so a tiny frame still gets 795 x
    // 600.
    return belowMinimum(tile) ? kMinTile : tile;
}

QSize smallestFramePixels(int n) {
    // The same bounds at which resizeFrame snaps to the minimum tile, converted to pixels.
    return {toPixels(float(n) * kMinTileWidth + kWidthAllowance),
            toPixels(float(n) * kMinTileHeight + kHeightAllowance)};
}

} // namespace tintwork::layout
