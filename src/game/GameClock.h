#pragma once

#include "settings/GameState.h"

#include <QString>
#include <array>

namespace tintwork {

// The three status panel texts: minutes played, moves, correct tiles.
using StatusTexts = std::array<QString, 3>;
StatusTexts statusTexts(const GameState& state);

// The one-second clock: counts the time played and says when a rest is due, at
// every full hour of accumulated play.
class GameClock {
public:
    explicit GameClock(GameState& state) : s_(state) {}

    // One tick. True when the player should now be told to take a rest.
    bool tick() {
        countUp(s_.Duration);
        return s_.Duration % 3600 == 0;
    }

    // Time that passed without ticks, counted as played. No rest is due for
    // an hour crossed meanwhile: the player has just been told.
    void countSeconds(qint64 seconds) {
        for (; seconds > 0; --seconds)
            tick();
    }

    int RestWarnings = 0; // warnings in this run

    // Counts the warning and gives its text.
    QString nextRestWarning();
    static QString restWarningTitle() { return QStringLiteral("Warning"); }

private:
    GameState& s_;
};

QString restWarningText(int restWarnings);

} // namespace tintwork
