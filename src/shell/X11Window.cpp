#include "shell/X11Window.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef TINTWORK_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace tintwork::x11 {

#ifdef TINTWORK_HAVE_X11
namespace {

Display* display() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

} // namespace

void keepAspect(QWidget& window, const layout::AspectHints& logical) {
    Display* dpy = display();
    if (!dpy || !window.testAttribute(Qt::WA_WState_Created))
        return;
    const layout::AspectHints hints = layout::inDevicePixels(logical, window.devicePixelRatioF());
    const auto id = static_cast<Window>(window.winId());
    XSizeHints size{};
    long supplied = 0;
    XGetWMNormalHints(dpy, id, &size, &supplied);
    const bool same = (size.flags & PAspect) && (size.flags & PBaseSize) &&
                      size.min_aspect.x == hints.minAspect.width() &&
                      size.min_aspect.y == hints.minAspect.height() &&
                      size.max_aspect.x == hints.maxAspect.width() &&
                      size.max_aspect.y == hints.maxAspect.height() &&
                      size.base_width == hints.base.width() &&
                      size.base_height == hints.base.height();
    if (same)
        return;
    size.flags |= PAspect | PBaseSize | PMinSize;
    size.min_aspect = {hints.minAspect.width(), hints.minAspect.height()};
    size.max_aspect = {hints.maxAspect.width(), hints.maxAspect.height()};
    size.base_width = hints.base.width();
    size.base_height = hints.base.height();
    size.min_width = hints.minSize.width();
    size.min_height = hints.minSize.height();
    XSetWMNormalHints(dpy, id, &size);
    XFlush(dpy);
}

bool pointerButtonHeld() {
    Display* dpy = display();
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

#else

void keepAspect(QWidget&, const layout::AspectHints&) {}
bool pointerButtonHeld() {
    return false;
}

#endif

} // namespace tintwork::x11
