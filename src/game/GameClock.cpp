/*
 * Builds the three status panel texts and the rest warning's text from the game state, and counts
 * each rest warning given in this run.
 */
#include "game/GameClock.h"

namespace tintwork {

StatusTexts statusTexts(const GameState& state) {
    // Integer division keeps whole minutes only: 119 gives "1 min".
    return {QString::number(state.Duration / 60) + QStringLiteral(" min"),
            QString::number(state.Moves) + QStringLiteral(" times"),
            QString::number(state.CorrectCount) + u'/' + QString::number(state.tileCount())};
}

QString restWarningText(int restWarnings) {
    return QStringLiteral("You have played this game for ") + u' ' + QString::number(restWarnings) +
           (restWarnings > 1 ? QStringLiteral(" hours.") : QStringLiteral(" hour.")) +
           QStringLiteral("\r\nYou should take a rest!!!");
}

QString GameClock::nextRestWarning() {
    // Counted first, so the first warning names 1 hour and the second names 2.
    ++RestWarnings;
    return restWarningText(RestWarnings);
}

} // namespace tintwork
