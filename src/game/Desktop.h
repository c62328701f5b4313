#pragma once

#include "app/WindowRegistry.h"
#include "game/Board.h"
#include "game/GameClock.h"
#include "game/Layout.h"

#include <QTimer>
#include <QWidget>
#include <array>

class QAction;
class QKeyEvent;
class QMenu;

namespace tintwork {

class TileView;

// The character a key types on the board (a digit, 8 for Backspace, 13 for
// Enter), or 0 for a key that is not the board's.
int boardKeyAscii(const QKeyEvent& event);

// The board window: the 25 tiles on dark green, the one-second clock and the
// Game menu. It forwards clicks and keys to the board's rules and draws what
// they say.
class Desktop : public QWidget {
    Q_OBJECT
public:
    // Loads the board: menu state, sound switch, tile size, the saved arrangement.
    // Nothing of it reaches the player before start().
    explicit Desktop(WindowRegistry& forms);
    // Starts the clock, once the board is about to be seen; first tells the player
    // when the stored arrangement had to be repaired.
    void start();

    // The board's rules, which announce moves and counters.
    Board& board() { return board_; }
    bool soundOn() const { return preferences().soundOn(); }
    QMenu* gameMenu() const { return mnuTitle1; }
    TileView* tile(int id) const { return ImgPuzzle[id]; }
    // Tiles per row and column; the tile standing on a cell (1..side*side).
    int side() const { return forms_.state.N; }
    TileView* tileOnCell(int cell) const { return ImgPuzzle[board_.tileOnCell(cell)]; }
    int restWarnings() const { return clock_.RestWarnings; }
    bool clockRunning() const { return Timer1.isActive(); }

    // The close sequence: closing sound, save, then the other windows unloaded.
    // Runs once; a second call does nothing.
    void Form_Unload(int Cancel);
    void ImgPuzzle_Click(int Index);
    void Form_KeyPress(int KeyAscii);
    void Timer1_Timer();
    void UpdateStatusBar();
    // Places the board window and every tile by the layout rule, at `tile`
    // (kept for later placements) or at the size it was last laid out at.
    void layoutBoard(layout::TileSize tile);
    void layoutBoard() { layoutBoard(tileSize()); }
    layout::TileSize tileSize() const;

    void mnuComplete_Click();
    void mnuSoundEffect_Click();
    void mnuForm_Click();
    void mnuHelp_Click();
    void mnuAbout_Click();
    void mnuExit_Click();

    QAction* mnuComplete = nullptr;
    QAction* mnuSoundEffect = nullptr;
    QAction* mnuForm = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuExit = nullptr;

signals:
    // The close sequence has begun: the frame stops laying out the board.
    void unloading();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowRegistry& forms_;
    Board board_;
    BoardPlay play_;
    GameClock clock_;
    QTimer Timer1;
    QMenu* mnuTitle1 = nullptr;
    std::array<TileView*, 101> ImgPuzzle{};
    bool unloaded_ = false;
    bool writeFailureTold_ = false;
    bool repaired_ = false; // told by start()

    const Settings& settings() const { return *forms_.state.settings; }
    Preferences& preferences() const { return forms_.state.preferences; }
    void Form_Load();
    void createMenu();
    void createTiles();
    void placeTile(int id);
    void showMove(int a, int b);
    // Tells the player once per session that a write during play failed.
    void tellWriteFailure(const QString& reason);
};

} // namespace tintwork
