#pragma once

#include <QWidget>

namespace tintwork {

class Preferences;

// One tile of the board: painted from its edge colours at its own size, so it is
// sharp at every scale. It takes no focus; the board window receives the keys.
// It names its number, cell and edge colours to assistive technology and in
// its tooltip, so the board can be played without telling the colours apart.
class TileView : public QWidget {
    Q_OBJECT
public:
    // Painted with edge marks while the preferences say so.
    TileView(int tileId, const Preferences& preferences, QWidget* parent);

    int tileId() const { return tileId_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // The cell the tile stands on (0 until placed); renames the tile.
    int cell() const { return cell_; }
    void setCell(int cell);

signals:
    void clicked(int tileId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tileId_;
    int cell_ = 0;
    bool selected_ = false;
    bool pressed_ = false;
    const Preferences& preferences_;
};

} // namespace tintwork
