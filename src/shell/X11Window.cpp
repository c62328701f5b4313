#include "shell/X11Window.h"
#include "shell/WindowSystem.h"

#include <QGuiApplication>

#ifdef TINTWORK_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#endif

namespace tintwork {

#ifdef TINTWORK_HAVE_X11

bool X11Pointer::buttonHeld() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* dpy = app ? app->display() : nullptr;
    if (!dpy)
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

} // namespace tintwork
