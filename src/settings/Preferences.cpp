/*
 * Holds the session's sound switch and edge marks, and emits a change signal only when a value
 * actually differs.
 */
#include "settings/Preferences.h"

#include "settings/EditionSettings.h"

namespace tintwork {

void Preferences::load(const Settings& settings) {
    // Cleared so that a reload starts with no recorded choice.
    soundChosen_.reset();
    setSoundOn(setting::SoundEffect.read(settings));
    setEdgeMarks(preference::EdgeMarks.read(settings.hive()));
}

QString Preferences::chooseSound(const Settings& settings, bool on) {
    soundChosen_ = on;
    setSoundOn(on);
    // The choice is already held and signalled, so a failed write still leaves it in effect.
    return setting::SoundEffect.write(settings, on);
}

void Preferences::setSoundOn(bool on) {
    if (soundOn_ == on)
        return;
    soundOn_ = on;
    emit soundOnChanged(on);
}

void Preferences::setEdgeMarks(bool on) {
    if (edgeMarks_ == on)
        return;
    edgeMarks_ = on;
    emit edgeMarksChanged(on);
}

} // namespace tintwork
