/*
 * Reads and writes the edition key's values that the header declares. Flags are the exact texts
 * TRUE and FALSE; counters parse through storedNumber. Tile cells are read in one batch. The
 * first-run list is built by walking the kEditionKey tuple in order. Preference flags bypass
 * Settings and go straight through a HiveSession on the preferences key.
 */
#include "settings/EditionSettings.h"

#include <limits>
#include <optional>

namespace tintwork {

namespace {

const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");

// TRUE or FALSE exactly; nothing for any other text.
std::optional<bool> flagText(const QString& stored) {
    // The comparison is exact and case-sensitive: "true" or " TRUE" gives nothing.
    if (stored == kTrue)
        return true;
    if (stored == kFalse)
        return false;
    return std::nullopt;
}

} // namespace

qint32 storedCounter(const QString& text) {
    // Any text storedNumber rejects counts as 0.
    return storedNumber(text, std::numeric_limits<qint32>::max()).value_or(0);
}

std::optional<bool> FlagSetting::stored(const Settings& settings) const {
    return flagText(text(settings));
}

bool FlagSetting::read(const Settings& settings) const {
    // An empty or other text falls back, so CompleteHelp with no value reads true.
    return stored(settings).value_or(rule.unreadable);
}

QString FlagSetting::write(const Settings& settings, bool on) const {
    return settings.WriteSetting(name, on ? kTrue : kFalse);
}

SettingText FlagSetting::value(bool on) const {
    return withText(on ? kTrue : kFalse);
}

QString TileCellSetting::name(int tile) const {
    // Tile 7 gives "Puzzle7".
    return QStringLiteral("Puzzle%1").arg(tile);
}

QStringList TileCellSetting::texts(const Settings& settings, int tileCount) const {
    QStringList names;
    for (int tile = 1; tile <= tileCount; ++tile)
        names.append(name(tile));
    // The returned texts follow the names' order, tile 1 first.
    return settings.ReadSettings(names);
}

QList<SettingText> TileCellSetting::firstRunValues(const FirstRun& run) const {
    QList<SettingText> values;
    // Each tile starts on its own cell, the solved arrangement.
    for (int tile = 1; tile <= run.tileCount; ++tile)
        values.append(value(tile, tile));
    return values;
}

QList<SettingText> firstRunValues(const FirstRun& run) {
    QList<SettingText> values;
    // The fold appends each setting's own list in tuple order, so Puzzle1..PuzzleN come last.
    std::apply([&](const auto&... declared) { (values.append(declared.firstRunValues(run)), ...); },
               setting::kEditionKey);
    return values;
}

bool PreferenceFlag::read(const Hive& hive) const {
    try {
        HiveSession session(hive, HiveSession::Read);
        const auto value = session.value(kPreferencesKey, name);
        // A value of another type reads as the default, like a missing one.
        if (!value || value->type != REG_SZ)
            return byDefault;
        return flagText(textBeforeNul(value->data)).value_or(byDefault);
    } catch (const HiveError&) {
        return byDefault; // documented: an unreadable preference reads as its default
    }
}

QString PreferenceFlag::write(const Hive& hive, bool on) const {
    try {
        HiveSession session(hive, HiveSession::Write);
        // It also makes any missing parent, so the first write works on a fresh store.
        session.createKey(kPreferencesKey);
        session.setValue(kPreferencesKey, name, {REG_SZ, slotBytes(on ? kTrue : kFalse, 0)});
        // Without this commit the session ends and nothing is stored.
        session.commit();
        return QString();
    } catch (const HiveError& e) {
        return QString::fromStdString(e.reason());
    }
}

} // namespace tintwork
