#pragma once

#include "game/Layout.h"

#include <QSize>
#include <optional>

namespace tintwork::layout {

// How the frame's resize rule meets the window manager. The rule sets the
// frame's size once for each resize the player makes (a border, a corner or
// the size grip dragged), when that resize has ended, and takes the extent the
// player changed from it. Every other size is taken as it is and never answered
// with a second request: a size of a window-manager state (maximised, full
// screen), a restore to the size the frame had, and whatever the window manager
// gives when asked for the rule's size (the rule's, or its own when it tiles or
// refuses). The board is laid out in each as large as it fits, and the rest of
// the frame shows the board's green.
//
// A resize is known by its sizes, not by the pointer: a Wayland compositor (for
// a program through XWayland as for a native one) and an outline-resizing
// window manager drive the drag where the program never sees the button. A size
// the frame did not ask for, in the normal state, is a player's resize; it has
// ended when no new size has come for the quiet period (and no button is seen
// held, where the window system tells). The window runs that period and calls
// settled() when it has passed.
//
// Sizes are the frame's own (client) sizes in pixels; times are milliseconds
// on any steady clock.
class FrameSizer {
public:
    // The quiet period of a resize whose button was seen held: at least
    // kReleasedQuietMs, twice the longest gap between its sizes (the window
    // manager's pace on a busy machine), at most kQuietMs. It passes once more
    // after the button is first seen let go (quietPassed()).
    static constexpr int kReleasedQuietMs = 100;
    // Otherwise the quiet period is at least kQuietMs, and kQuietGaps times the
    // longest gap between the resize's sizes so far. A compositor sends a size
    // per frame while the pointer moves (17 ms) when the machine is idle, but on
    // two busy cores its sizes came up to 1.1 s apart in the middle of a drag;
    // and a request for the rule's size made while the drag goes on is taken by
    // the compositor (mutter) as the drag's new start, which throws the frame
    // away from the pointer.
    static constexpr int kQuietMs = 1000;
    static constexpr int kQuietGaps = 2;
    // A compositor still resizing when the rule's size is asked for (mutter,
    // starved of processor time, ends its drag seconds after the release)
    // answers with another size and then gives the drag's size again: each
    // such answer in a row doubles the quiet period (up to four times), so
    // that the requests stop once the drag has really ended. Where the button
    // was not seen, a drag that goes on past the request stays one resize,
    // measured from where it started: a size in place of the answer that lies
    // beyond the one the rule was asked at (kwin_wayland keeps dragging and
    // never applies the request), or any size within the quiet period after the
    // answer (weston and mutter apply the request, then go on dragging).

    // The frame as its load sized it, with the tile the board was laid out with.
    FrameSizer(int n, TileSize tile, QSize frame);

    // The normal frame's size is the window's own (natively on Wayland): the
    // compositor learns the rule's size only from the window, and keeps the last
    // size of its own drag, which it gives again with a later configure (weston
    // on a click or a maximise, sway when a dialog or the menu takes the focus).
    // That size, given again after the rule's request has been answered, is no
    // resize: the frame asks for its own size again (reclaimed()).
    void keepOwnSize() { keepOwnSize_ = true; }
    // After given(): the frame's own size to ask for again; nothing otherwise.
    std::optional<QSize> reclaimed() const { return reclaimed_; }

    // The frame was given `frame` in `state` at the time `ms`; `pointerHeld`: a
    // pointer button is seen held, as while an X11 window manager resizes the
    // frame by the pointer. The tile to lay the board out with; nothing while
    // minimized.
    std::optional<TileSize> given(WindowState state, QSize frame, bool pointerHeld, qint64 ms);

    // True while a resize, or the answer to the rule's request, waits for its
    // sizes to settle: the window calls settled() once none has come for quietMs().
    bool waiting() const { return pending_ != Pending::None; }
    int quietMs() const;
    // The quiet period has run out with the pointer's button `pointerHeld` (as
    // the window system tells; never where it cannot see the button). True when
    // the window may call settled(); false when the period starts again: while
    // the button is held, and once more when it is first seen let go. The
    // period may run out just after the release, before the window manager's
    // size for it (its last) has come; the rule asked for then would start
    // from the size before.
    bool quietPassed(bool pointerHeld);
    // True while the player's resize goes on (it has not settled yet).
    bool resizing() const { return pending_ == Pending::Resize; }

    // No new size for the quiet period, with the frame at `frame`; `room` is the
    // largest frame the screen holds. When a player's resize has ended there, the
    // rule's frame (to be asked for once) if it differs from `frame`; else nothing.
    std::optional<QSize> settled(QSize frame, QSize room);

    // The tile a frame of this size is laid out with: the rule's, when the frame
    // has the size the rule last chose, else the largest that fits.
    TileSize tileFor(QSize frame) const;

    // The frame's size when it was last laid out in the normal state outside a
    // resize: what the next resize is measured from (twips, as the rule has it).
    float LastWidth = 0;
    int LastHeight = 0;

private:
    enum class Pending { None, Resize, Answer };
    struct Chosen {
        QSize frame;
        TileSize tile;
    };
    int n_;
    Chosen chosen_; // the frame size the rule chose last, and its tile
    Pending pending_ = Pending::None;
    // The normal frame's size that LastWidth/LastHeight hold; while the rule's
    // answer is awaited, the size the frame had when it was asked for.
    QSize settledFrame_;
    QSize lastGiven_;
    WindowState lastState_ = WindowState::Normal;
    qint64 lastSizeAt_ = 0;             // when the resize's last size came
    qint64 longestGap_ = 0;             // between the resize's sizes
    bool heldSeen_ = false;             // a size of the resize came with the button seen held
    bool heldAtCheck_ = false;          // the button was held when the quiet period last ran out
    QSize asked_;                       // the size last asked for
    QSize resizeStart_;                 // the settled size that resize started from
    std::optional<qint64> followUntil_; // a size before then goes on the answered resize
    int overruled_ = 0;                 // answers in a row that were not the size asked for
    bool keepOwnSize_ = false;
    std::optional<QSize> replaced_;     // the resize's last size, which the rule's request replaced
    std::optional<QSize> reclaimed_;

    void settle(QSize frame);
    bool continuesResize(QSize frame, qint64 ms) const;
    TileSize maximizedTile(QSize frame) const;
};

} // namespace tintwork::layout
