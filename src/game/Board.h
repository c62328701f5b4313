#pragma once

#include "settings/EditionSettings.h"
#include "settings/GameState.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tintwork {

// The tile's Tag: four capital letters and its home cell.
QString tileTag(int tile);
// The home cell of a tile: its Tag without the first four characters, as a number.
int homeCell(int tile);

// What the close stores beside the arrangement and the counters: the flags as
// this session holds them, since a write of either during play may have failed.
struct SessionFlags {
    std::optional<bool> soundEffect; // the player's last choice, if any
    bool completeHelpUsed = false;   // stored only when set: nothing sets it back
};

// The rules of the board over the shared game state: where each tile stands
// (Puzzle), the counters, the correct tiles. It announces its changes; the
// windows listen and draw what it says.
class Board : public QObject {
    Q_OBJECT
public:
    explicit Board(GameState& state) : s_(state) {}

    int tileCount() const { return s_.tileCount(); }
    int cellOf(int tile) const { return s_.Puzzle[tile]; }
    bool isCorrect(int tile) const { return cellOf(tile) == homeCell(tile); }
    // The tile standing on a cell, 0 when none does.
    int tileOnCell(int cell) const;

    // Recounts CorrectCount over all tiles, announces the counters and returns it.
    int recountCorrect();
    bool isComplete() const { return s_.CorrectCount == tileCount(); }

    // Tile a moves to b's cell and b to a's; one move. Announces `moved`.
    void exchange(int a, int b);

    // Reads Puzzle1..PuzzleN*N. An arrangement that is not a permutation of the
    // cells is repaired: tiles with a valid cell that no lower-numbered tile
    // already holds keep it, the others take the free cells in ascending order.
    // True when it had to be repaired.
    bool load(const Settings& settings);
    // SaveBoard and SaveCounters as one write: the arrangement, Moves, Duration and
    // the flags are stored together or not at all. What is missing from the store
    // (deleted while the game ran) is made first, as at a first start. The reason of
    // a failure, or empty text.
    QString save(const Settings& settings, const SessionFlags& flags = {}) const;

    GameState& state() { return s_; }

signals:
    // Tiles a and b have exchanged their cells.
    void moved(int a, int b);
    // Moves, Duration or CorrectCount may have changed (after every recount).
    void countersChanged();

private:
    GameState& s_;
};

// Repairs a stored arrangement (texts for tiles 1..n) into cells 1..n.
std::vector<int> repairArrangement(const QStringList& stored);
// What the player is told after the load repaired the stored arrangement.
QString repairedArrangementText();

// What a click or a key press did. The window turns it into borders, positions,
// sounds and dialogs.
struct ClickOutcome {
    enum Kind { Selected, Deselected, Exchanged } kind;
    int tile = 0;              // the tile clicked
    int other = 0;             // on an exchange: the tile selected before
    bool congratulate = false; // the exchange completed the picture while help was unused
};

// The board window's interface state: the selection and the tile number being
// typed. Not saved.
class BoardPlay {
public:
    BoardPlay(Board& board, const Settings& settings)
        : board_(board), settings_(settings),
          helpUsed_(setting::CompleteHelp.stored(settings) == true) {}

    int SelectedTile = 0;
    int TypedTileId = 0;

    ClickOutcome click(int index);

    struct KeyOutcome {
        enum Kind { Ignored, Typed, Rejected, Enter } kind = Ignored;
        int tile = 0; // for Enter: the tile to click
    };
    // Digits build a tile number, Backspace drops a digit, Enter names the tile.
    // The window shows the message for Rejected and clicks the tile for Enter.
    KeyOutcome keyPress(int keyAscii);

    // The complete command's first step. While help is unused the prize is still
    // in reach, so `confirmLoss` is asked first and a refusal changes nothing;
    // otherwise help is marked used, in this session even when the store cannot
    // be written (writeFailure then says why).
    struct HelpUse {
        bool go = false; // the board may now complete itself
        QString writeFailure;
    };
    HelpUse useCompleteHelp(const std::function<bool()>& confirmLoss);
    // Help was used in this installation, as far as this session knows: the store
    // said so at the start, or the command ran.
    bool completeHelpUsed() const { return helpUsed_; }
    static QString prizeLossText() {
        return QStringLiteral("You will loss the chance to win the prize!\r\n\r\nGo ahead?");
    }

    // Brings every tile home through ordinary clicks, tile 1 first.
    void completeByClicks(const std::function<void(int)>& click);

    static QString invalidTileText() {
        return QStringLiteral("Invalid tile ID!\r\nInput again...");
    }

private:
    Board& board_;
    const Settings& settings_;
    bool helpUsed_;
};

} // namespace tintwork
