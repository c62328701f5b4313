/*
 * Gives screen readers a model of the game window: the board as a table of side by side cells,
 * each tile as a selectable cell, and each label directly inside a status bar as read-only text
 * whose value is its own text. accessibleFor is the factory Qt asks for each object; it picks an
 * interface by the object's type and returns null for the rest. installAccessibility registers
 * that factory once. A tile's row and column come from its 1-based cell number and the board's
 * side, and the board finds a cell's tile by the reverse mapping.
 */
#include "game/Accessibility.h"

#include "game/Desktop.h"
#include "game/TileView.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QStatusBar>

namespace tintwork {

namespace {

// A widget's interface that also offers one of the interfaces a reader asks for
// by type (table, cell, text).
template <class Extra, QAccessible::InterfaceType kType>
class WidgetWith : public QAccessibleWidget, public Extra {
public:
    WidgetWith(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the interface type named by kType is answered with this object's Extra part; every
        // other type goes to the plain widget interface.
        return type == kType ? static_cast<Extra*>(this) : QAccessibleWidget::interface_cast(type);
    }
};

// A tile: a cell of the board's table, selectable like one.
class TileAccessible
    : public WidgetWith<QAccessibleTableCellInterface, QAccessible::TableCellInterface> {
public:
    explicit TileAccessible(TileView* tile) : WidgetWith(tile, QAccessible::Cell) {}

    QAccessible::State state() const override {
        // Adds selection to the widget's usual state, read from the tile on each call, so a reader
        // announces whether the tile is picked.
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = isSelected();
        return s;
    }

    bool isSelected() const override { return tile()->isSelected(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Cells are numbered from 1 row by row; for side 4, cell 7 gives column (7-1)%4 = 2 and row
    // (7-1)/4 = 1.
    int columnIndex() const override { return (tile()->cell() - 1) % side(); }
    int rowIndex() const override { return (tile()->cell() - 1) / side(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    TileView* tile() const { return static_cast<TileView*>(widget()); }
    int side() const {
        // Without a Desktop parent the side falls back to 1, so a tile outside a board gets column
        // 0 and row cell minus 1.
        const auto* board = qobject_cast<const Desktop*>(tile()->parentWidget());
        return board ? board->side() : 1;
    }
};

// The board: a table of side x side cells, its children the tiles in cell order
// (row by row), so a reader moves by rows and columns over what is on screen.
class BoardAccessible : public WidgetWith<QAccessibleTableInterface, QAccessible::TableInterface> {
public:
    explicit BoardAccessible(Desktop* board) : WidgetWith(board, QAccessible::Table) {}

    // Children are counted by cell position rather than by widget, and child and cellAt go through
    // tileOnCell, so the order follows where tiles stand, not when they were made.
    int childCount() const override { return rowCount() * columnCount(); }
    QAccessibleInterface* child(int index) const override {
        // Index i maps to row i/side and column i%side; for side 3, index 5 is row 1, column 2,
        // which cellAt turns into cell 6.
        return index >= 0 && index < childCount() ? cellAt(index / side(), index % side())
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* tile = child ? qobject_cast<const TileView*>(child->object()) : nullptr;
        // Only tiles whose parent is this board count; cell n is child index n-1, the inverse of
        // child.
        return tile && tile->parentWidget() == widget() ? tile->cell() - 1 : -1;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= side() || column < 0 || column >= side())
            return nullptr;
        // Row and column become the 1-based cell number row*side+column+1, the reverse of the
        // tile's own rowIndex and columnIndex.
        return QAccessible::queryAccessibleInterface(
            board()->tileOnCell(row * side() + column + 1));
    }
    // Builds the whole list on each call just to count it.
    int selectedCellCount() const override { return int(selectedCells().size()); }
    // Asks every child's state, so the list stays in step with TileAccessible::state without
    // keeping one of its own.
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* cell = child(i); cell && cell->state().selected)
                cells.append(cell);
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return side(); }
    int rowCount() const override { return side(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // Tiles are selected by clicking or typing their numbers, not by rows.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Model change events are ignored; each query reads the board afresh.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    Desktop* board() const { return static_cast<Desktop*>(widget()); }
    int side() const { return board()->side(); }
};

// A panel of a status bar: its accessible name says what it counts, its text is
// its value (and readable as text), so a reader says "Moves: 3 times".
class StatusPanelAccessible
    : public WidgetWith<QAccessibleTextInterface, QAccessible::TextInterface> {
public:
    explicit StatusPanelAccessible(QLabel* panel) : WidgetWith(panel, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        // The label's text serves as Value, and as Name too when no accessible name is set, so a
        // panel without a name is still read out.
        if (t == QAccessible::Value ||
            (t == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return value();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    // Read-only text: no selection, no caret, no geometry per character.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        // An end of -1 means to the end of the text; otherwise the length is end minus start, so
        // text(2, 5) of "Moves" gives "ves".
        return value().mid(startOffset, endOffset < 0 ? -1 : endOffset - startOffset);
    }
    int characterCount() const override { return int(value().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QString value() const { return static_cast<QLabel*>(widget())->text(); }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    // The key is not looked at; objects of other types get null, leaving them to Qt's other
    // factories and defaults.
    if (auto* tile = qobject_cast<TileView*>(object))
        return new TileAccessible(tile);
    if (auto* board = qobject_cast<Desktop*>(object))
        return new BoardAccessible(board);
    // Only a label whose direct parent is a status bar counts, so labels elsewhere keep Qt's usual
    // interface.
    if (auto* label = qobject_cast<QLabel*>(object);
        label && qobject_cast<QStatusBar*>(label->parentWidget()))
        return new StatusPanelAccessible(label);
    return nullptr;
}

} // namespace

void installAccessibility() {
    // The factory list is the application's; one entry is enough.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace tintwork
