#include "shell/WindowSystem.h"

#include <QWindow>

namespace tintwork {

namespace {

// Not asked on Windows: the frame takes each size of a drag as it comes.
class UnaskedPointer : public Pointer {
public:
    bool buttonHeld() override { return false; }
};

} // namespace

void chooseWindowPlatform() {} // Qt has one platform here

std::unique_ptr<Pointer> makeSystemPointer() {
    return std::make_unique<UnaskedPointer>();
}

void startSystemResize(QWindow& window, Qt::Edges edges) {
    window.startSystemResize(edges);
}

bool windowSizeIsOwn() {
    return false;
}

int titleBarReserve() {
    return 0;
}

} // namespace tintwork
