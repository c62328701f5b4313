#pragma once

#include "settings/Settings.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tintwork {

// The player's switches as this session holds them: the sound switch and the
// edge marks. The one holder of both; the Game menu's check mark and the tiles
// follow its signals, and whoever plays a sound asks it.
class Preferences : public QObject {
    Q_OBJECT
public:
    bool soundOn() const { return soundOn_; }
    bool edgeMarks() const { return edgeMarks_; }
    // The sound switch as the player last chose it in this session, stored again
    // by the close; nothing until chosen.
    std::optional<bool> soundChosen() const { return soundChosen_; }

    // Takes both from the store ("SoundEffect" and the preference "EdgeMarks"), as
    // the board loads: a session begins, nothing chosen yet.
    void load(const Settings& settings);
    // The player's choice from the menu: held at once, then stored. The reason of a
    // failed write, or empty text.
    QString chooseSound(const Settings& settings, bool on);
    // Silences the effects for the rest of the close; the choice stays as it was.
    void silence() { setSoundOn(false); }

signals:
    void soundOnChanged(bool on);
    void edgeMarksChanged(bool on);

private:
    bool soundOn_ = false;
    bool edgeMarks_ = false;
    std::optional<bool> soundChosen_;

    void setSoundOn(bool on);
    void setEdgeMarks(bool on);
};

} // namespace tintwork
