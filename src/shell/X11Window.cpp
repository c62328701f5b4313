#include "shell/X11Window.h"
#include "shell/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#ifdef TINTWORK_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#endif

namespace tintwork {

#ifdef TINTWORK_HAVE_X11

namespace {

// XWayland's X server sees a button only while its own windows hold the
// pointer: never while the compositor drives a drag, and a press that started
// one (on the size grip) stays held for it until the next release it sees.
// It names its outputs XWAYLAND0, XWAYLAND1...; from version 23 it also has an
// extension of that name.
bool isXWayland(Display* dpy) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (std::any_of(screens.begin(), screens.end(), [](const QScreen* screen) {
            return screen->name().startsWith(QLatin1String("XWAYLAND"));
        }))
        return true;
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(dpy, "XWAYLAND", &opcode, &event, &error);
}

} // namespace

bool X11Pointer::buttonHeld() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* dpy = app ? app->display() : nullptr;
    if (!dpy)
        return false;
    if (!xwayland_)
        xwayland_ = isXWayland(dpy);
    if (*xwayland_)
        return false;
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
}

void preferX11Platform() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland"); // the first that starts
}

#else

bool X11Pointer::buttonHeld() {
    return false;
}

void preferX11Platform() {}

#endif

void chooseWindowPlatform() {
    preferX11Platform();
}

std::unique_ptr<Pointer> makeSystemPointer() {
    return std::make_unique<X11Pointer>();
}

int ownTitleBarReserve() {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return 0;
    // Natively on Wayland, Qt draws the title bar: the title is centred across
    // the window's whole width and cut 5 pixels before three 18-pixel buttons,
    // 5 apart and 8 from the right, inside a 3-pixel frame. A centred title is
    // whole only with that much room on both sides.
    constexpr int buttons = 5 + 3 * 18 + 2 * 5 + 8;
    constexpr int frame = 3;
    return 2 * (buttons - frame);
}

} // namespace tintwork
