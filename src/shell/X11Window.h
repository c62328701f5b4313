#pragma once

#include "app/Platform.h"

namespace tintwork {

// The pointer's buttons as the X server sees them; never held when the program
// does not run on X11.
class X11Pointer : public Pointer {
public:
    bool buttonHeld() override;
};

} // namespace tintwork
