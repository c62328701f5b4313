#pragma once

#include "game/Layout.h"

#include <QSize>
#include <optional>

namespace tintwork::layout {

// How the frame's resize rule meets the window manager. The rule sets the
// frame's size once for each resize the player makes with the pointer (a
// border or corner dragged), when the drag has ended, and takes the extent
// the player changed from the drag itself. Every other size the frame is
// given (by a tiling window manager, a maximise or full screen, a restore, a
// size the window manager keeps instead of the rule's) is taken as it is and
// never answered with another resize: the board is laid out in it as large as
// it fits, and the rest of the frame shows the board's green.
//
// Sizes are the frame's own (client) sizes in pixels.
class FrameSizer {
public:
    // The frame as its load sized it, with the tile the board was laid out with.
    FrameSizer(int n, TileSize tile, QSize frame);

    // The frame was given `frame` in `state`; `pointerHeld`: a pointer button
    // is held, as while the window manager resizes the frame by the pointer.
    // The tile to lay the board out with; nothing while minimized.
    std::optional<TileSize> given(WindowState state, QSize frame, bool pointerHeld);

    // True from a size given while the pointer is held until dragEnded().
    bool dragging() const { return dragging_; }

    // The player's drag ended with the frame at `frame`; `room` is the largest
    // frame the screen holds. The rule's frame when it differs from `frame`
    // (to be asked for once), else nothing.
    std::optional<QSize> dragEnded(QSize frame, QSize room);

    // The tile a frame of this size is laid out with: the rule's, when the frame
    // has the size the rule last chose, else the largest that fits.
    TileSize tileFor(QSize frame) const;

    // The frame's size when it was last laid out in the normal state outside a
    // drag: what the next drag is measured from (twips, as the rule has it).
    float LastWidth = 0;
    int LastHeight = 0;

private:
    struct Chosen {
        QSize frame;
        TileSize tile;
    };
    int n_;
    Chosen chosen_; // the frame size the rule chose last, and its tile
    bool dragging_ = false;

    void settle(QSize frame);
};

} // namespace tintwork::layout
