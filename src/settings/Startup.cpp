/*
 * Handles the game's start-up with its settings store. openGame sets the edition, size and clock
 * first, then calls openHive, which checks the file's health with firstRunWrite inside the check's
 * transaction. Each health result picks a hive (the file, a copy in memory, or an empty hive in
 * memory) and a notice for the player; a corrupt or foreign file is renamed aside and replaced.
 * loadGame then runs InitSettings and reads the Moves and Duration counters. systemDraw,
 * makeInstallationCode and generalDateText supply the values the first write stores.
 */
#include "settings/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace tintwork {

GroupDraw systemDraw() {
    return [] {
        // Whole 32-bit draws above the last multiple of 1000 are drawn again, so
        // that every group is equally likely.
        constexpr quint32 kGroups = 1000;
        // 4294967295 % 1000 is 295, so kLimit is 4294967000, an exact multiple of 1000; the values
        // accepted, 0..4294966999, cover each remainder the same number of times.
        constexpr quint32 kLimit = quint32(-1) - quint32(-1) % kGroups;
        quint32 value;
        do
            value = QRandomGenerator::system()->generate();
        while (value >= kLimit);
        // The remainder of an accepted value is always in 0..999.
        return int(value % kGroups);
    };
}

QString makeInstallationCode(const GroupDraw& draw) {
    QStringList groups;
    for (int i = 0; i < 4; ++i)
        groups.append(QStringLiteral("%1").arg(draw(), 3, 10, QLatin1Char('0')));
    // Four groups give a code such as "007-123-045-999".
    return groups.join(u'-');
}

QString generalDateText(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    // Qt's long time format names the time zone; the general date does not.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Strips each run of 't' letters standing as a word, which is the time zone in a Qt format,
    // together with the spaces before it; "h:mm:ss AP t" becomes "h:mm:ss AP".
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), timeFormat.trimmed());
}

namespace {

QString asideName(const QString& location) {
    // The stamp is precise to the second, so two files set aside in the same second need the
    // counter below.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = location + QStringLiteral(".corrupt-") + stamp;
    // A taken name is tried again with a counter from 2 up, giving ".corrupt-<stamp>-2", then
    // "-3", until no file has that name.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = location + QStringLiteral(".corrupt-%1-%2").arg(stamp).arg(n);
    return candidate;
}

QString shownPath(const QString& location) {
    return QDir::toNativeSeparators(location);
}

QString notSavedNotice(const QString& location) {
    return QStringLiteral("The saved game in \"%1\" cannot be written.\r\n"
                          "You can play, but this game will not be saved.")
        .arg(shownPath(location));
}

QString busyNotice(const QString& location) {
    return QStringLiteral("Another program holds the saved game in \"%1\".\r\n"
                          "You can play the saved game, but what you do in this session will "
                          "not be kept.")
        .arg(shownPath(location));
}

QString unreadableNotice(const QString& location) {
    return QStringLiteral(
               "The saved game in \"%1\" cannot be read.\r\n"
               "You can play a new game now, but it will not be saved, and the saved game is "
               "left as it is. To go on with the saved game instead, end Tintwork, give your "
               "user account the right to read and write that file, and start Tintwork again.")
        .arg(shownPath(location));
}

QString movedAsideNotice(Hive::Health health, const QString& location, const QString& aside) {
    // Any health other than Foreign gets the wording for a damaged file.
    const QString problem =
        health == Hive::Health::Foreign
            ? QStringLiteral("The file \"%1\" is not a saved game of Tintwork.\r\n")
            : QStringLiteral("The saved game in \"%1\" was damaged and could not be read.\r\n");
    return (problem +
            QStringLiteral("It has been kept as \"%2\", and a new game has been started."))
        .arg(shownPath(location), shownPath(aside));
}

} // namespace

namespace {

// The first sentence shared by saveFailedNotice and writeFailedNotice; each adds its own
// consequence after the line break.
QString notSavedIn(const QString& location, const QString& reason) {
    return QStringLiteral("The game could not be saved in \"%1\": %2.\r\n")
        .arg(shownPath(location), reason);
}

} // namespace

QString saveFailedNotice(const QString& location, const QString& reason) {
    return notSavedIn(location, reason) +
           QStringLiteral("The moves and the time of this session are lost; the file keeps the "
                          "game as it was last saved.");
}

QString writeFailedNotice(const QString& location, const QString& reason) {
    return notSavedIn(location, reason) +
           QStringLiteral("You can play on; Tintwork tries again when you close the game.");
}

QString edgeMarksNotStoredText(const QString& reason) {
    return QStringLiteral("Your choice of edge marks could not be stored: %1.\r\n"
                          "The game starts with the edge marks as they were before.")
        .arg(reason);
}

HiveOpening openHive(const QString& location, const HiveWrite& firstWrite) {
    // The check also runs firstWrite inside its transaction when the file is sound, so an Ok
    // result means the first-run values are already stored.
    const Hive::Health health = Hive(location).check(firstWrite);
    switch (health) {
    case Hive::Health::Ok:
        // The notice stays empty, so openGame returns nothing to show.
        return {std::make_unique<Hive>(location), QString()};
    case Hive::Health::Unwritable:
        // The saved game is still played from a copy; only the saving is lost.
        return {Hive::inMemoryCopyOf(location), notSavedNotice(location)};
    case Hive::Health::Busy:
        return {Hive::inMemoryCopyOf(location), busyNotice(location)};
    case Hive::Health::Unreadable:
        // Left in place: the player may still mend its permissions.
        return {Hive::inMemory(), unreadableNotice(location)};
    case Hive::Health::Corrupt:
    case Hive::Health::Foreign:
        // Both fall through to the rename below; every other health returns above.
        break;
    }
    const QString aside = asideName(location);
    // If the damaged file cannot be moved it stays in place, and the game runs in memory with the
    // not-saved notice.
    if (!QFile::rename(location, aside))
        return {Hive::inMemory(), notSavedNotice(location)};
    // A journal left beside the damaged file belongs to it, not to the new one.
    QFile::rename(location + QStringLiteral("-journal"), aside + QStringLiteral("-journal"));
    // The path is now free. It is checked again without the first write, which InitSettings stores
    // later; any result but Ok leaves the game in memory.
    if (Hive(location).check() != Hive::Health::Ok)
        return {Hive::inMemory(), notSavedNotice(location)};
    return {std::make_unique<Hive>(location), movedAsideNotice(health, location, aside)};
}

HiveWrite firstRunWrite(const GameState& state, const GroupDraw& draw) {
    // The state is captured by reference, so it must outlive the returned write; the draw is
    // copied.
    return [&state, draw](HiveSession& session) {
        // The code is drawn only when the product key is missing, so an existing installation code
        // is never replaced.
        if (!session.keyExists(kProductKey)) {
            session.createKey(kProductKey);
            session.setValue(
                kProductKey, QString(),
                {REG_SZ, slotBytes(makeInstallationCode(draw), kInstallationCodeSize)});
        }
        const QString editionKey = editionKeyOf(state.editionName);
        session.createKey(editionKey);
        const QList<SettingText> firstValues =
            firstRunValues({generalDateText(state.StartTime), state.tileCount()});
        // Only names that have no value yet are written; values already stored keep their text.
        for (const auto& [name, text] : firstValues)
            if (!session.value(editionKey, name))
                session.setValue(editionKey, name, {REG_SZ, slotBytes(text, kSlotSize)});
    };
}

void InitSettings(const GameState& state, const GroupDraw& draw) {
    try {
        HiveSession session(*state.hive, HiveSession::Write);
        firstRunWrite(state, draw)(session);
        // Reached only when every write above succeeded; a throw from any of them skips the
        // commit.
        session.commit();
    } catch (const HiveError&) {
        // The store stays as it was; reads give empty text and the counters 0.
    }
}

namespace {

// These fields are read by firstRunWrite (edition, StartTime and the tile count), so they must be
// set before openHive runs the first write.
void beginGame(GameState& state, const QString& editionName) {
    state.N = 5;
    state.StartTime = QDateTime::currentDateTime();
    state.editionName = editionName;
}

} // namespace

QString openGame(GameState& state, const QString& hivePath, const QString& editionName,
                 const GroupDraw& draw) {
    beginGame(state, editionName);
    // The first write is built from the state that beginGame has just filled.
    HiveOpening opening = openHive(hivePath, firstRunWrite(state, draw));
    // The state takes ownership of whichever hive openHive chose, including one in memory.
    state.useHive(std::move(opening.hive));
    return opening.notice;
}

void loadGame(GameState& state, const GroupDraw& draw) {
    // After a first write in the health check this finds every value and changes
    // nothing, which costs no synchronous write.
    InitSettings(state, draw);
    // The counters are read only after InitSettings, so a store that has just been set up gives
    // their first-run values.
    state.Moves = setting::Moves.read(*state.settings);
    state.Duration = setting::Duration.read(*state.settings);
}

void startGame(GameState& state, const QString& editionName, const GroupDraw& draw) {
    beginGame(state, editionName);
    loadGame(state, draw);
}

} // namespace tintwork
