// The sound module's entry point: the SDL player behind the Sound interface.

#include "shell/LazySound.h"
#include "shell/SdlSound.h"

extern "C" Q_DECL_EXPORT tintwork::Sound* tintworkCreateSound() {
    return new tintwork::SdlSound;
}
