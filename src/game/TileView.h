#pragma once

#include <QWidget>

namespace tintwork {

// One tile of the board: painted from its edge colours at its own size, so it is
// sharp at every scale. It takes no focus; the board window receives the keys.
class TileView : public QWidget {
    Q_OBJECT
public:
    TileView(int tileId, QWidget* parent);

    int tileId() const { return tileId_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

signals:
    void clicked(int tileId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tileId_;
    bool selected_ = false;
    bool pressed_ = false;
};

} // namespace tintwork
