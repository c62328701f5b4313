/*
 * Holds the puzzle's rules over the shared GameState: Board moves tiles, counts the correct ones
 * and loads and saves the arrangement, announcing each change by signal, while BoardPlay turns
 * clicks and typed digits into selections and exchanges on that Board. BoardPlay::click calls
 * Board::exchange and then recountCorrect, in that order, so the completion test reads a fresh
 * count. Loading passes the stored texts through repairArrangement, so a damaged store still
 * yields an arrangement of tiles on cells.
 */
#include "game/Board.h"

#include "settings/Startup.h"

#include <array>

namespace tintwork {

namespace {

// Indexed by tile number; slot 0 is never read, since tileTag accepts only 1..25.
constexpr std::array<const char*, 26> kTags = {
    "",       "ICBE5",  "SHPM25", "BHDH4",  "DRTT3", "RDRK17", "IMSP21", "GMIK11", "HEID22",
    "RPEM16", "TGTM2",  "KHER8",  "FSOH13", "MKFB6", "FCAN15", "OKGO12", "EOMG7",  "SNDC10",
    "IPRS18", "PTQJ24", "ANFT14", "DTKH9",  "TBSI1", "EMBC20", "QIHP23", "BJIN19"};

// 0 marks no usable cell: a text storedNumber rejects, or a number below 1.
int storedCell(const QString& text, int cellCount) {
    const int cell = storedNumber(text, cellCount).value_or(0);
    return cell >= 1 ? cell : 0;
}

} // namespace

QString tileTag(int tile) {
    return tile >= 1 && tile < int(kTags.size()) ? QString::fromLatin1(kTags[tile]) : QString();
}

int homeCell(int tile) {
    return tileTag(tile).mid(4).toInt();
}

int Board::tileOnCell(int cell) const {
    for (int j = 1; j <= tileCount(); ++j)
        if (s_.Puzzle[j] == cell)
            return j;
    return 0;
}

int Board::recountCorrect() {
    // Counted afresh each time so it follows Puzzle exactly; the signal goes out even when the
    // count is unchanged.
    s_.CorrectCount = 0;
    for (int i = 1; i <= tileCount(); ++i)
        if (isCorrect(i))
            ++s_.CorrectCount;
    emit countersChanged();
    return s_.CorrectCount;
}

void Board::exchange(int a, int b) {
    // Swapped before the signal, so listeners read both tiles' new cells.
    std::swap(s_.Puzzle[a], s_.Puzzle[b]);
    countUp(s_.Moves);
    emit moved(a, b);
}

std::vector<int> repairArrangement(const QStringList& stored) {
    const int n = int(stored.size());
    std::vector<int> cells(n + 1, 0);
    std::vector<bool> taken(n + 1, false);
    // First pass: a tile keeps its stored cell unless it is unusable or a lower-numbered tile took
    // it. With n = 3 and texts 2, 2, x, tile 1 takes cell 2 and tiles 2 and 3 stay at 0.
    for (int tile = 1; tile <= n; ++tile) {
        const int cell = storedCell(stored[tile - 1], n);
        if (cell && !taken[cell]) {
            cells[tile] = cell;
            taken[cell] = true;
        }
    }
    // Second pass: unplaced tiles, in tile order, take the free cells upward, so tile 2 gets cell
    // 1 and tile 3 gets cell 3. There are as many free cells as unplaced tiles, so freeCell never
    // passes n.
    int freeCell = 1;
    for (int tile = 1; tile <= n; ++tile) {
        if (cells[tile])
            continue;
        while (taken[freeCell])
            ++freeCell;
        cells[tile] = freeCell;
        taken[freeCell] = true;
    }
    return cells;
}

QString repairedArrangementText() {
    return QStringLiteral("The saved arrangement of the tiles was incomplete or damaged.\r\n"
                          "Tiles with a missing, invalid or repeated cell have been put on the "
                          "free cells; all other tiles stand where they were saved.");
}

bool Board::load(const Settings& settings) {
    const QStringList stored = setting::Puzzle.texts(settings, tileCount());
    const std::vector<int> cells = repairArrangement(stored);
    bool repaired = false;
    for (int i = 1; i <= tileCount(); ++i) {
        s_.Puzzle[i] = qint16(cells[i]);
        // Also true for a tile whose valid cell went to a lower-numbered duplicate.
        repaired = repaired || storedCell(stored[i - 1], tileCount()) != cells[i];
    }
    return repaired;
}

QString Board::save(const Settings& settings, const SessionFlags& flags) const {
    QList<SettingText> values;
    for (int i = 1; i <= tileCount(); ++i)
        values.append(setting::Puzzle.value(i, s_.Puzzle[i]));
    values.append(setting::Moves.value(s_.Moves));
    values.append(setting::Duration.value(s_.Duration));
    if (flags.completeHelpUsed)
        values.append(setting::CompleteHelp.value(true));
    if (flags.soundEffect)
        values.append(setting::SoundEffect.value(*flags.soundEffect));
    // A lost installation code is drawn anew, as at a first start.
    return settings.WriteSettings(values, firstRunWrite(s_, systemDraw()));
}

ClickOutcome BoardPlay::click(int index) {
    ClickOutcome outcome{ClickOutcome::Selected, index};
    if (SelectedTile == 0) {
        // The selected tile's cell cannot change before the exchange, so the
        // exchange reads it from the board rather than from a copy.
        SelectedTile = index;
    } else if (index == SelectedTile) {
        outcome.kind = ClickOutcome::Deselected;
        SelectedTile = 0;
    } else {
        outcome.kind = ClickOutcome::Exchanged;
        outcome.other = SelectedTile;
        board_.exchange(SelectedTile, index);
        SelectedTile = 0;
        // Recounted first, since isComplete reads CorrectCount, not the tiles.
        board_.recountCorrect();
        // The setting is read after every exchange, so a change made by another
        // copy of the program counts at once.
        // The session's own knowledge counts too: its write of the flag may have failed.
        outcome.congratulate =
            board_.isComplete() && !helpUsed_ && !setting::CompleteHelp.read(settings_);
    }
    TypedTileId = 0;
    return outcome;
}

BoardPlay::KeyOutcome BoardPlay::keyPress(int keyAscii) {
    if (keyAscii >= '0' && keyAscii <= '9') {
        // With 25 tiles, typing 2 then 6 makes 26, which is rejected and clears the number.
        const int candidate = TypedTileId * 10 + (keyAscii - '0');
        if (candidate > board_.tileCount()) {
            TypedTileId = 0;
            return {KeyOutcome::Rejected};
        }
        TypedTileId = candidate;
        return {KeyOutcome::Typed};
    }
    if (keyAscii == 8) {
        TypedTileId = TypedTileId < 10 ? 0 : TypedTileId / 10;
        return {KeyOutcome::Typed};
    }
    if (keyAscii == 13 && TypedTileId > 0) {
        const int tile = TypedTileId;
        TypedTileId = 0;
        return {KeyOutcome::Enter, tile};
    }
    return {KeyOutcome::Ignored};
}

BoardPlay::HelpUse BoardPlay::useCompleteHelp(const std::function<bool()>& confirmLoss) {
    // Once the store records help used, the prize is already gone and nothing is asked.
    if (!setting::CompleteHelp.read(settings_) && !confirmLoss())
        return {};
    // Set before the write and before completeByClicks runs, so none of its exchanges
    // congratulates.
    helpUsed_ = true;
    return {true, setting::CompleteHelp.write(settings_, true)};
}

void BoardPlay::completeByClicks(const std::function<void(int)>& click) {
    for (int i = 1; i <= board_.tileCount(); ++i) {
        // j stands on tile i's home cell; when j is i, the two clicks select and then deselect it,
        // changing nothing.
        const int j = board_.tileOnCell(homeCell(i));
        if (j == 0)
            continue;
        // Drops any selection the player left, so the first click selects i.
        SelectedTile = 0;
        click(i);
        click(j);
    }
}

} // namespace tintwork
