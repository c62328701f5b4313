/*
 * A widget for one tile: it paints the tile from the edge colours of the tile's home cell,
 * repaints when the edge-marks preference changes, and tells assistive technology its name, home
 * status and selection. The board moves it with setCell and marks it with setSelected. Both return
 * early when nothing changed, so no event is raised for a repeated value. A left press followed by
 * a left release inside the widget emits clicked with the tile's id.
 */
#include "game/TileView.h"

#include "game/Board.h"
#include "game/TileArt.h"
#include "game/TileText.h"
#include "settings/Preferences.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

namespace tintwork {

TileView::TileView(int tileId, const Preferences& preferences, QWidget* parent)
    : QWidget(parent), tileId_(tileId), preferences_(preferences) {
    // qOverload picks the argument-less QWidget::update, since update is overloaded; each toggle
    // of the edge marks then schedules a repaint.
    connect(&preferences, &Preferences::edgeMarksChanged, this, qOverload<>(&QWidget::update));
    setFocusPolicy(Qt::NoFocus);
    // Qt does not erase the background before paintEvent, so any pixel paintEvent leaves unpainted
    // shows what was there before.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(tileToolTip(tileId));
}

void TileView::setCell(int cell) {
    // Placing a tile on the cell it already holds raises no accessibility event.
    if (cell_ == cell)
        return;
    cell_ = cell;
    // Each raises its own change event, so a screen reader hears an exchange;
    // an unchanged description is not announced again.
    setAccessibleName(tileAccessibleName(tileId_, cell));
    const QString home = tileHomeText(tileId_, cell);
    if (home != accessibleDescription())
        setAccessibleDescription(home);
}

void TileView::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
    QAccessible::State changed;
    // Only the selected bit is set: it marks which state changed, not its new value.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TileView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The colours come from the home cell, not the current one, so a tile looks the same wherever
    // it stands.
    paintTile(painter, QRectF(rect()), tileId_, tileEdgeColours(homeCell(tileId_)),
              preferences_.edgeMarks());
    if (selected_) {
        // A thin frame around the whole control, over the cut corners.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // The rectangle is shrunk by one because a 1-pixel pen covers its right and bottom edges:
        // a 40x40 widget gets a black frame over pixels 0..39 and a white one over 1..38.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void TileView::mousePressEvent(QMouseEvent* event) {
    // Any other button clears the press, so only a left press can lead to a click.
    pressed_ = event->button() == Qt::LeftButton;
}

void TileView::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the widget after dragging off it cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked(tileId_);
}

} // namespace tintwork
