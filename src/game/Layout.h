#pragma once

#include "app/ScreenUnits.h"

#include <QRect>
#include <QSize>

namespace tintwork::layout {

// All lengths in twips (see ScreenUnits.h).
inline constexpr float kMinTileWidth = 795;  // 53 pixels
inline constexpr float kMinTileHeight = 600; // 40 pixels
inline constexpr float kWidthAllowance = 600;
inline constexpr float kHeightAllowance = 1500;
inline constexpr float kBoardMargin = 200;
inline constexpr float kTileOrigin = 195;

struct TileSize {
    float width;
    float height;
    bool operator==(const TileSize&) const = default;
};

// Tile position of a cell (1..n*n), in twips.
float tileLeft(int cell, int n, float tileWidth);
float tileTop(int cell, int n, float tileHeight);
// The board window: the grid plus its margin.
float boardWidth(int n, float tileWidth);
float boardHeight(int n, float tileHeight);
// A tile's rectangle in pixels. Edges are rounded, not sizes, so neighbours meet
// without gaps at every scale.
QRect tileRectPixels(int cell, int n, TileSize tile);
QSize boardSizePixels(int n, TileSize tile);

// The frame's size at load: the grid plus the allowances, or the screen's extent
// when the bare grid does not fit on the screen.
QSizeF initialFrameSize(int n, TileSize tile, QSizeF screen);

enum class WindowState { Normal, Minimized, Maximized };

// Which extent of the frame decided the tile size.
enum class Driver { None, Width, Height };

// What a change of the frame's size or state asks for.
struct ResizeOutcome {
    bool layout = false; // lay the board out again with `tile`
    TileSize tile{};
    float frameWidth = 0; // the frame's size after the change (may be set by the rule)
    float frameHeight = 0;
    Driver driver = Driver::None;
};

// What the resize rule is given, in twips: the frame's state and size now, its
// size when the rule last ran, and the tile the board is laid out with.
struct FrameChange {
    WindowState state = WindowState::Normal;
    float width = 0;
    float height = 0;
    float lastWidth = 0;
    int lastHeight = 0;
    float maximizedExtent = 0; // the client height, which sizes a maximized board
    TileSize current{};
};

// The frame's resize rule. The width decides first: when both extents change,
// the width sets the tile size and the height is made to fit it. Sizes below
// the smallest frame snap back to it. When maximized, `maximizedExtent` sets
// the tile size and the frame is left alone.
ResizeOutcome resizeFrame(const FrameChange& change, int n);

// The largest frame of the same rule (driven by the same extent) whose pixel
// size fits into `room`; `outcome` itself when it fits. When not even the
// smallest frame fits, the smallest frame.
ResizeOutcome fitFrame(const ResizeOutcome& outcome, QSizeF room, int n);

// The largest tile of the rule whose frame fits into `width` x `height`
// (twips): the tile a frame of any size is laid out with when the rule has not
// chosen its size, never smaller than the built tile.
TileSize tileFitting(float width, float height, int n);

// The smallest frame the rule keeps, in pixels.
QSize smallestFramePixels(int n);

} // namespace tintwork::layout
