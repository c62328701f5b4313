#include "game/FrameSizer.h"

#include <cmath>

namespace tintwork::layout {

namespace {

QSizeF inTwips(QSize pixels) {
    return {toTwips(pixels.width()), toTwips(pixels.height())};
}

} // namespace

FrameSizer::FrameSizer(int n, TileSize tile, QSize frame) : n_(n), chosen_{frame, tile} {
    settle(frame);
}

void FrameSizer::settle(QSize frame) {
    LastWidth = toTwips(frame.width());
    LastHeight = int(std::lround(toTwips(frame.height())));
}

std::optional<TileSize> FrameSizer::given(WindowState state, QSize frame, bool pointerHeld) {
    if (state == WindowState::Minimized)
        return std::nullopt;
    if (state == WindowState::Maximized) {
        // A drag cut short by a maximise is no drag of the normal frame.
        dragging_ = false;
        const QSizeF twips = inTwips(frame);
        const TileSize ruled = resizeFrame({.state = state,
                                            .width = float(twips.width()),
                                            .height = float(twips.height()),
                                            .maximizedExtent = float(twips.height()),
                                            .current = chosen_.tile},
                                           n_)
                                   .tile;
        const TileSize fitting = tileFitting(float(twips.width()), float(twips.height()), n_);
        return ruled.width <= fitting.width ? ruled : fitting;
    }
    if (pointerHeld)
        dragging_ = true;
    else if (!dragging_)
        settle(frame);
    return tileFor(frame);
}

std::optional<QSize> FrameSizer::dragEnded(QSize frame, QSize room) {
    if (!dragging_)
        return std::nullopt;
    dragging_ = false;
    const QSizeF twips = inTwips(frame);
    ResizeOutcome outcome = resizeFrame({.width = float(twips.width()),
                                         .height = float(twips.height()),
                                         .lastWidth = LastWidth,
                                         .lastHeight = LastHeight,
                                         .current = chosen_.tile},
                                        n_);
    // The size given now stands until the window manager gives another: when
    // it keeps this one, the next drag starts from here.
    settle(frame);
    if (outcome.driver == Driver::None)
        return std::nullopt;
    outcome = fitFrame(outcome, inTwips(room), n_);
    chosen_ = {QSize(toPixels(outcome.frameWidth), toPixels(outcome.frameHeight)), outcome.tile};
    if (chosen_.frame == frame)
        return std::nullopt;
    return chosen_.frame;
}

TileSize FrameSizer::tileFor(QSize frame) const {
    if (frame == chosen_.frame)
        return chosen_.tile;
    const QSizeF twips = inTwips(frame);
    return tileFitting(float(twips.width()), float(twips.height()), n_);
}

} // namespace tintwork::layout
