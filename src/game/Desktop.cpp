/*
 * Runs the board window: it builds the Game menu and one TileView per tile, loads the saved game,
 * hands each click or board key to BoardPlay and draws the outcome. Moves reach the screen only
 * through Board's moved signal, which showMove answers by placing both tiles from the board's
 * cells. The constructor loads everything but the clock, which start() runs; Timer1 then ticks
 * GameClock each second and refreshes the counters. Form_Unload closes the game once: sound, save,
 * then every other window.
 */
#include "game/Desktop.h"

#include "game/Layout.h"
#include "game/TileArt.h"
#include "game/TileView.h"
#include "settings/Startup.h"

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>

#include <utility>

namespace tintwork {

Desktop::Desktop(WindowRegistry& forms)
    : forms_(forms), board_(forms.state), play_(board_, *forms.state.settings),
      clock_(forms.state) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBoardColour);
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Board"));
    // The menu and the tiles come before Form_Load, which hides mnuForm and measures tile 1.
    createMenu();
    createTiles();
    connect(&board_, &Board::moved, this, &Desktop::showMove);
    Form_Load();
}

void Desktop::createMenu() {
    mnuTitle1 = new QMenu(QStringLiteral("&Game"), this);
    mnuComplete = mnuTitle1->addAction(QStringLiteral("&Complete the game"));
    mnuSoundEffect = mnuTitle1->addAction(QStringLiteral("&Sound Effect"));
    mnuSoundEffect->setCheckable(true);
    // The check mark shows the switch, whoever changes it: the load, a click, the close.
    mnuSoundEffect->setChecked(soundOn());
    connect(&preferences(), &Preferences::soundOnChanged, mnuSoundEffect, &QAction::setChecked);
    mnuForm = mnuTitle1->addAction(QStringLiteral("&Form"));
    mnuTitle1->addSeparator();
    mnuHelp = mnuTitle1->addAction(QStringLiteral("&Online Help"));
    mnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    mnuAbout = mnuTitle1->addAction(QStringLiteral("&About Tintwork"));
    mnuTitle1->addSeparator();
    mnuExit = mnuTitle1->addAction(QStringLiteral("E&xit"));
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    connect(mnuComplete, &QAction::triggered, this, &Desktop::mnuComplete_Click);
    connect(mnuSoundEffect, &QAction::triggered, this, &Desktop::mnuSoundEffect_Click);
    connect(mnuForm, &QAction::triggered, this, &Desktop::mnuForm_Click);
    connect(mnuHelp, &QAction::triggered, this, &Desktop::mnuHelp_Click);
    connect(mnuAbout, &QAction::triggered, this, &Desktop::mnuAbout_Click);
    connect(mnuExit, &QAction::triggered, this, &Desktop::mnuExit_Click);
}

void Desktop::createTiles() {
    const QSize built(layout::toPixels(layout::kMinTileWidth),
                      layout::toPixels(layout::kMinTileHeight));
    for (int i = 1; i <= board_.tileCount(); ++i) {
        // Slot 0 of ImgPuzzle stays null, so tileOnCell gives null for a cell no tile stands on.
        ImgPuzzle[i] = new TileView(i, preferences(), this);
        ImgPuzzle[i]->resize(built);
        connect(ImgPuzzle[i], &TileView::clicked, this, &Desktop::ImgPuzzle_Click);
    }
}

void Desktop::Form_Load() {
    mnuForm->setVisible(false);
    preferences().load(settings());
    // The built pixel size, converted back to twips, becomes the tile size of the first layout.
    forms_.state.TileWidth = layout::toTwips(ImgPuzzle[1]->width());
    forms_.state.TileHeight = layout::toTwips(ImgPuzzle[1]->height());
    play_.SelectedTile = 0;
    repaired_ = board_.load(settings());
    layoutBoard();
    // Only connected here; the timer runs from start().
    connect(&Timer1, &QTimer::timeout, this, &Desktop::Timer1_Timer);
}

void Desktop::start() {
    // A second start, or one after the close, leaves the clock alone.
    if (Timer1.isActive() || unloaded_)
        return;
    // std::exchange clears the flag, so the repair is told at most once.
    if (std::exchange(repaired_, false))
        forms_.platform.messageBox.show(repairedArrangementText(), mb::Exclamation);
    // The 1000 ms interval set here is the one the plain start() in Timer1_Timer reuses.
    Timer1.start(1000);
}

void Desktop::placeTile(int id) {
    ImgPuzzle[id]->setGeometry(layout::tileRectPixels(board_.cellOf(id), side(), tileSize()));
    ImgPuzzle[id]->setCell(board_.cellOf(id));
}

layout::TileSize Desktop::tileSize() const {
    return {forms_.state.TileWidth, forms_.state.TileHeight};
}

void Desktop::layoutBoard(layout::TileSize tile) {
    // Stored first: placeTile reads the size back through tileSize().
    forms_.state.TileWidth = tile.width;
    forms_.state.TileHeight = tile.height;
    const QSize size = layout::boardSizePixels(side(), tile);
    // Inside an MDI area the sub-window is resized too, so its frame fits the board.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->resize(size);
    resize(size);
    for (int i = 1; i <= board_.tileCount(); ++i)
        placeTile(i);
}

void Desktop::ImgPuzzle_Click(int Index) {
    // The sound plays on every click, a typed Enter included, before the rules decide anything.
    forms_.playEffect(QStringLiteral("Start.wav"), Sound::Mode::Async);
    const ClickOutcome outcome = play_.click(Index);
    switch (outcome.kind) {
    case ClickOutcome::Selected:
        ImgPuzzle[Index]->setSelected(true);
        break;
    case ClickOutcome::Deselected:
        ImgPuzzle[Index]->setSelected(false);
        break;
    case ClickOutcome::Exchanged:
        // The board has announced the move (showMove) and the counters.
        if (outcome.congratulate)
            forms_.loadCongratulation();
        break;
    }
}

void Desktop::showMove(int a, int b) {
    // Both lose the selection border: one was selected, the other just clicked.
    ImgPuzzle[a]->setSelected(false);
    ImgPuzzle[b]->setSelected(false);
    // Both from the board, so a resize between the two clicks cannot leave a
    // tile drawn on the wrong cell.
    placeTile(a);
    placeTile(b);
}

void Desktop::Form_KeyPress(int KeyAscii) {
    const BoardPlay::KeyOutcome outcome = play_.keyPress(KeyAscii);
    // An Enter goes through the same click as the mouse, sound included.
    if (outcome.kind == BoardPlay::KeyOutcome::Rejected)
        forms_.platform.messageBox.show(BoardPlay::invalidTileText(), mb::Exclamation);
    else if (outcome.kind == BoardPlay::KeyOutcome::Enter)
        ImgPuzzle_Click(outcome.tile);
}

int boardKeyAscii(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Backspace)
        return 8;
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return 13;
    const QString text = event.text();
    // Only ASCII digits, since keyPress computes keyAscii - '0' and QChar::isDigit also accepts
    // digits of other scripts.
    if (text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128)
        return text[0].unicode();
    return 0;
}

void Desktop::keyPressEvent(QKeyEvent* event) {
    const int keyAscii = boardKeyAscii(*event);
    if (keyAscii == 0) {
        // Keys that are not the board's go to the base handler, which can pass them on to the
        // parent.
        QWidget::keyPressEvent(event);
        return;
    }
    Form_KeyPress(keyAscii);
}

void Desktop::Timer1_Timer() {
    const bool restDue = clock_.tick();
    UpdateStatusBar();
    if (!restDue)
        return;
    // The reminder holds this handler, and the timer does not call it again
    // before it returns: the seconds the box stands open are counted from a
    // monotonic clock when it closes, and the ticks start afresh from there.
    QElapsedTimer open;
    open.start();
    forms_.platform.messageBox.show(clock_.nextRestWarning(), mb::Exclamation,
                                    GameClock::restWarningTitle());
    // Rounded to the nearest second: 2600 ms counts 3, 2400 ms counts 2.
    clock_.countSeconds((open.elapsed() + 500) / 1000);
    // Restarting resets the interval, so the next tick comes a full second after the box closed.
    Timer1.start();
    UpdateStatusBar();
}

void Desktop::UpdateStatusBar() {
    // The recount announces the counters; the frame's status bar listens.
    board_.recountCorrect();
}

void Desktop::mnuComplete_Click() {
    const auto confirmLoss = [this] {
        // Any answer but No counts as consent.
        return forms_.platform.messageBox.show(BoardPlay::prizeLossText(),
                                               mb::Exclamation + mb::YesNo) != mb::No;
    };
    const BoardPlay::HelpUse use = play_.useCompleteHelp(confirmLoss);
    if (!use.go)
        return;
    // Told before the tiles move; an empty reason tells nothing.
    tellWriteFailure(use.writeFailure);
    // Disabled for the session, so the command runs at most once.
    mnuComplete->setEnabled(false);
    // Each step is a real click: the sound plays and showMove draws the exchange.
    play_.completeByClicks([this](int tile) { ImgPuzzle_Click(tile); });
    forms_.platform.messageBox.show(QStringLiteral("Done"), mb::Information,
                                    QStringLiteral("Complete the game"));
}

void Desktop::mnuSoundEffect_Click() {
    // The action has already flipped its own check mark.
    tellWriteFailure(preferences().chooseSound(settings(), mnuSoundEffect->isChecked()));
}

void Desktop::tellWriteFailure(const QString& reason) {
    // The flag is set only by a real failure; later failures stay silent.
    if (reason.isEmpty() || std::exchange(writeFailureTold_, true))
        return;
    forms_.platform.messageBox.show(writeFailedNotice(settings().hive().location(), reason),
                                    mb::Critical);
}

void Desktop::mnuForm_Click() {
    forms_.showEntryForm();
}
void Desktop::mnuHelp_Click() {
    forms_.showHelp();
}
void Desktop::mnuAbout_Click() {
    forms_.showAbout();
}
void Desktop::mnuExit_Click() {
    Form_Unload(1);
}

void Desktop::Form_Unload(int /*Cancel: never set*/) {
    if (unloaded_)
        return;
    // Set first, so any re-entry during the close returns at once.
    unloaded_ = true;
    // Stopped before the synchronous sound, so no tick or rest warning comes while the close runs.
    Timer1.stop();
    if (soundOn()) {
        // Played synchronously, so it finishes before the windows go.
        forms_.platform.sound.play(forms_.state.programFile(QStringLiteral("Tada.wav")),
                                   Sound::Mode::Sync);
        // Cleared for the rest of the close only; the stored setting keeps its value.
        preferences().silence();
    }
    const QString failure =
        board_.save(settings(), {preferences().soundChosen(), play_.completeHelpUsed()});
    // Told before the windows go, once: the second run of this unload returns above.
    if (!failure.isEmpty())
        forms_.platform.messageBox.show(saveFailedNotice(settings().hive().location(), failure),
                                        mb::Critical);
    // Sent before any window unloads, so the frame stops laying out the board first.
    emit unloading();
    forms_.unloadAbout();
    forms_.unloadHelp();
    forms_.unloadEntryForm();
    forms_.unloadMainWindow();
    forms_.unloadCongratulation();
    forms_.endProgram();
}

} // namespace tintwork
