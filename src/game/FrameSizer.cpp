#include "game/FrameSizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tintwork::layout {

namespace {

QSizeF inTwips(QSize pixels) {
    return {toTwips(pixels.width()), toTwips(pixels.height())};
}

// True when `now` lies as far as `at` from `start`, or further, in the
// direction each extent moved from `start` to `at`, and no extent that stayed
// has changed: a drag from `start` that went on past `at`.
bool extentsBeyond(QSize start, QSize at, QSize now) {
    const auto beyond = [](int from, int to, int next) {
        return from == to ? next == to : (to > from ? next >= to : next <= to);
    };
    return beyond(start.width(), at.width(), now.width()) &&
           beyond(start.height(), at.height(), now.height());
}

} // namespace

FrameSizer::FrameSizer(int n, TileSize tile, QSize frame)
    : n_(n), chosen_{frame, tile}, lastGiven_(frame) {
    settle(frame);
}

void FrameSizer::settle(QSize frame) {
    settledFrame_ = frame;
    LastWidth = toTwips(frame.width());
    LastHeight = int(std::lround(toTwips(frame.height())));
}

TileSize FrameSizer::maximizedTile(QSize frame) const {
    const QSizeF twips = inTwips(frame);
    const TileSize ruled = resizeFrame({.state = WindowState::Maximized,
                                        .width = float(twips.width()),
                                        .height = float(twips.height()),
                                        .maximizedExtent = float(twips.height()),
                                        .current = chosen_.tile},
                                       n_)
                               .tile;
    const TileSize fitting = tileFitting(float(twips.width()), float(twips.height()), n_);
    return ruled.width <= fitting.width ? ruled : fitting;
}

int FrameSizer::quietMs() const {
    const int doubling = 1 << std::min(overruled_, 2);
    if (heldSeen_)
        return int(std::clamp<qint64>(kQuietGaps * longestGap_, kReleasedQuietMs, kQuietMs)) *
               doubling;
    return int(std::max<qint64>(kQuietMs, kQuietGaps * longestGap_)) * doubling;
}

bool FrameSizer::quietPassed(bool pointerHeld) {
    const bool released = std::exchange(heldAtCheck_, pointerHeld);
    return !pointerHeld && !released;
}

bool FrameSizer::continuesResize(QSize frame, qint64 ms) const {
    // Where the button was seen, its release ended the resize.
    if (pending_ == Pending::Answer)
        return !heldSeen_ && frame != asked_ && frame != settledFrame_ &&
               extentsBeyond(resizeStart_, settledFrame_, frame);
    return pending_ == Pending::None && followUntil_ && ms < *followUntil_;
}

std::optional<TileSize> FrameSizer::given(WindowState state, QSize frame, bool pointerHeld,
                                          qint64 ms) {
    const bool news = state != lastState_ || frame != lastGiven_;
    const bool continued =
        news && state == WindowState::Normal && !pointerHeld && continuesResize(frame, ms);
    const bool resizeHeld = heldSeen_;
    const int resizeQuietMs = quietMs();
    reclaimed_.reset();
    if (keepOwnSize_ && news && state == WindowState::Normal && !pointerHeld && !continued &&
        pending_ != Pending::Resize && frame == replaced_) {
        // The compositor's memory of the drag the rule's request ended.
        reclaimed_ = pending_ == Pending::Answer ? asked_ : settledFrame_;
        lastState_ = state;
        lastGiven_ = frame;
        return tileFor(frame);
    }
    if (news)
        followUntil_.reset();
    if (news && pending_ == Pending::Resize) {
        longestGap_ = std::max(longestGap_, ms - lastSizeAt_);
    } else if (news && pending_ == Pending::None && !continued) { // a new resize, or none
        longestGap_ = 0;
        heldSeen_ = false;
        heldAtCheck_ = false;
    }
    heldSeen_ = heldSeen_ || pointerHeld;
    if (news)
        lastSizeAt_ = ms;
    lastState_ = state;
    lastGiven_ = frame;
    if (state == WindowState::Minimized)
        return std::nullopt;
    if (state == WindowState::Maximized) {
        // A size of the window manager's state; a resize cut short by it is no
        // resize of the normal frame.
        pending_ = Pending::None;
        return maximizedTile(frame);
    }
    if (pointerHeld) {
        pending_ = Pending::Resize;
    } else if (continued) {
        // The compositor's drag went on past the request: still the same resize,
        // measured from where it started, and given longer to end.
        pending_ = Pending::Resize;
        ++overruled_;
        settle(resizeStart_);
    } else if (news && pending_ == Pending::Answer) {
        // The window manager's answer to the rule's request, whatever it is.
        pending_ = Pending::None;
        overruled_ = frame == asked_ ? 0 : overruled_ + 1;
        settle(frame);
        if (!resizeHeld)
            followUntil_ = ms + resizeQuietMs;
    } else if (news && pending_ == Pending::None && frame != settledFrame_) {
        // Not asked for: a player's resize (a restore to the settled size is none).
        pending_ = Pending::Resize;
    }
    return tileFor(frame);
}

std::optional<QSize> FrameSizer::settled(QSize frame, QSize room) {
    const Pending pending = std::exchange(pending_, Pending::None);
    if (pending == Pending::None)
        return std::nullopt;
    // No answer came (a window manager that keeps its size may send none), or the
    // player's resize ended: this size stands until the window manager gives
    // another, and the next resize starts from here.
    const float lastWidth = LastWidth;
    const int lastHeight = LastHeight;
    resizeStart_ = settledFrame_;
    settle(frame);
    if (pending == Pending::Answer)
        return std::nullopt;
    const QSizeF twips = inTwips(frame);
    ResizeOutcome outcome = resizeFrame({.width = float(twips.width()),
                                         .height = float(twips.height()),
                                         .lastWidth = lastWidth,
                                         .lastHeight = lastHeight,
                                         .current = chosen_.tile},
                                        n_);
    replaced_.reset();
    if (outcome.driver == Driver::None)
        return std::nullopt;
    outcome = fitFrame(outcome, inTwips(room), n_);
    chosen_ = {QSize(toPixels(outcome.frameWidth), toPixels(outcome.frameHeight)), outcome.tile};
    if (chosen_.frame == frame) {
        overruled_ = 0;
        return std::nullopt;
    }
    pending_ = Pending::Answer;
    asked_ = chosen_.frame;
    replaced_ = frame;
    return chosen_.frame;
}

TileSize FrameSizer::tileFor(QSize frame) const {
    if (frame == chosen_.frame)
        return chosen_.tile;
    const QSizeF twips = inTwips(frame);
    return tileFitting(float(twips.width()), float(twips.height()), n_);
}

} // namespace tintwork::layout
