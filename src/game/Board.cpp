#include "game/Board.h"

#include <QRegularExpression>
#include <array>

namespace tintwork {

namespace {

constexpr std::array<const char*, 26> kTags = {
    "",       "ICBE5",  "SHPM25", "BHDH4",  "DRTT3", "RDRK17", "IMSP21", "GMIK11", "HEID22",
    "RPEM16", "TGTM2",  "KHER8",  "FSOH13", "MKFB6", "FCAN15", "OKGO12", "EOMG7",  "SNDC10",
    "IPRS18", "PTQJ24", "ANFT14", "DTKH9",  "TBSI1", "EMBC20", "QIHP23", "BJIN19"};

int storedCell(const QString& text, int cellCount) {
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,4}$"));
    if (!decimal.match(text).hasMatch())
        return 0;
    const int cell = text.toInt();
    return cell >= 1 && cell <= cellCount ? cell : 0;
}

QString puzzleName(int tile) {
    return QStringLiteral("Puzzle%1").arg(tile);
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
    s_.CorrectCount = 0;
    for (int i = 1; i <= tileCount(); ++i)
        if (isCorrect(i))
            ++s_.CorrectCount;
    return s_.CorrectCount;
}

void Board::exchange(int a, int b) {
    std::swap(s_.Puzzle[a], s_.Puzzle[b]);
    ++s_.Moves;
}

std::vector<int> repairArrangement(const QStringList& stored) {
    const int n = int(stored.size());
    std::vector<int> cells(n + 1, 0);
    std::vector<bool> taken(n + 1, false);
    for (int tile = 1; tile <= n; ++tile) {
        const int cell = storedCell(stored[tile - 1], n);
        if (cell && !taken[cell]) {
            cells[tile] = cell;
            taken[cell] = true;
        }
    }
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

void Board::load(const Settings& settings) {
    QStringList stored;
    for (int i = 1; i <= tileCount(); ++i)
        stored.append(settings.ReadSetting(puzzleName(i)));
    const std::vector<int> cells = repairArrangement(stored);
    for (int i = 1; i <= tileCount(); ++i)
        s_.Puzzle[i] = qint16(cells[i]);
}

void Board::save(const Settings& settings) const {
    for (int i = 1; i <= tileCount(); ++i)
        settings.WriteSetting(puzzleName(i), QString::number(s_.Puzzle[i]));
}

void Board::saveCounters(const Settings& settings) const {
    settings.WriteSetting(QStringLiteral("Moves"), QString::number(s_.Moves));
    settings.WriteSetting(QStringLiteral("Duration"), QString::number(s_.Duration));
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
        board_.recountCorrect();
        // The setting is read after every exchange, so a change made by another
        // copy of the program counts at once.
        const bool helpUnused =
            settings_.ReadSetting(QStringLiteral("CompleteHelp")) == QLatin1String("FALSE");
        outcome.congratulate = board_.isComplete() && helpUnused;
    }
    TypedTileId = 0;
    return outcome;
}

BoardPlay::KeyOutcome BoardPlay::keyPress(int keyAscii) {
    if (keyAscii >= '0' && keyAscii <= '9') {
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

void BoardPlay::completeByClicks(const std::function<void(int)>& click) {
    for (int i = 1; i <= board_.tileCount(); ++i) {
        const int j = board_.tileOnCell(homeCell(i));
        if (j == 0)
            continue;
        SelectedTile = 0;
        click(i);
        click(j);
    }
}

} // namespace tintwork
