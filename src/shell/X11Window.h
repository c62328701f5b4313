#pragma once

#include "app/Platform.h"

#include <optional>

namespace tintwork {

// The pointer's buttons as the X server sees them; never held when the program
// does not run on X11, nor through XWayland (whose X server is not told).
class X11Pointer : public Pointer {
public:
    bool buttonHeld() override;

private:
    std::optional<bool> xwayland_; // found out on first use
};

// Called before the application object is made. Where the player has not
// chosen a platform, the game runs on X11, through XWayland on a Wayland
// desktop, and natively on Wayland only where no X server can be reached: a
// Wayland client is told neither the pointer's buttons nor the end of a
// resize, so there the frame could only keep every size it is given.
void preferX11Platform();

} // namespace tintwork
