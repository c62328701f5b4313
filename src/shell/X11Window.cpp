#include "shell/X11Window.h"
#include "shell/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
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

Display* x11Display() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

struct PointerState {
    int rootX = 0;
    int rootY = 0;
    unsigned int mask = 0;
};

PointerState queryPointer(Display* dpy) {
    Window root = 0;
    Window child = 0;
    PointerState state;
    int x = 0;
    int y = 0;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &state.rootX, &state.rootY, &x, &y,
                  &state.mask);
    return state;
}

// The _NET_WM_MOVERESIZE direction of a side or corner.
long moveResizeDirection(Qt::Edges edges) {
    constexpr struct {
        Qt::Edges edges;
        long direction;
    } kDirections[] = {
        {Qt::TopEdge | Qt::LeftEdge, 0},     {Qt::TopEdge, 1},
        {Qt::TopEdge | Qt::RightEdge, 2},    {Qt::RightEdge, 3},
        {Qt::BottomEdge | Qt::RightEdge, 4}, {Qt::BottomEdge, 5},
        {Qt::BottomEdge | Qt::LeftEdge, 6},  {Qt::LeftEdge, 7},
    };
    for (const auto& entry : kDirections)
        if (entry.edges == edges)
            return entry.direction;
    return 4;
}

// The request Qt sends, without Qt's cancel: Qt sends _NET_WM_MOVERESIZE_CANCEL
// when it next sees the button let go, and XWayland, which never sees the
// release that ends a compositor's drag, makes one up when the pointer next
// comes back, seconds later. Mutter then cancels whatever drag it is running
// at that moment, often the player's next drag of the border.
void sendMoveResize(Display* dpy, WId window, Qt::Edges edges) {
    const PointerState pointer = queryPointer(dpy);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type = XInternAtom(dpy, "_NET_WM_MOVERESIZE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = pointer.rootX;
    event.xclient.data.l[1] = pointer.rootY;
    event.xclient.data.l[2] = moveResizeDirection(edges);
    event.xclient.data.l[3] = Button1;
    event.xclient.data.l[4] = 1; // from an application
    XUngrabPointer(dpy, CurrentTime);
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(dpy);
}

} // namespace

bool X11Pointer::buttonHeld() {
    Display* dpy = x11Display();
    if (!dpy)
        return false;
    if (!xwayland_)
        xwayland_ = isXWayland(dpy);
    if (*xwayland_)
        return false;
    return (queryPointer(dpy).mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
}

void startSystemResize(QWindow& window, Qt::Edges edges) {
    // On X11 Qt's cancel is harmless, and it ends a drag that a window manager
    // started after the button was already let go.
    Display* dpy = x11Display();
    if (dpy && isXWayland(dpy))
        sendMoveResize(dpy, window.winId(), edges);
    else
        window.startSystemResize(edges);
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

void startSystemResize(QWindow& window, Qt::Edges edges) {
    window.startSystemResize(edges);
}

#endif

void chooseWindowPlatform() {
    preferX11Platform();
    // Natively on Wayland, Qt 6.4 counts a window as hidden while a frame
    // callback is more than 100 ms late (as a busy or nested compositor's often
    // is), and meanwhile drops the window's new geometry instead of sending it:
    // the compositor keeps an old size, starts its next drag from there and
    // gives it back with its next configure. Without that limit Qt waits for
    // the callback, however late, and sends every geometry.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT"))
        qputenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", "0");
}

std::unique_ptr<Pointer> makeSystemPointer() {
    return std::make_unique<X11Pointer>();
}

bool windowSizeIsOwn() {
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

int titleBarReserve() {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        // Natively on Wayland, Qt draws the title bar: the title is centred
        // across the window's whole width and cut 5 pixels before three
        // 18-pixel buttons, 5 apart and 8 from the right, inside a 3-pixel
        // frame. A centred title is whole only with that much room on both sides.
        constexpr int buttons = 5 + 3 * 18 + 2 * 5 + 8;
        constexpr int frame = 3;
        return 2 * (buttons - frame);
    }
    // The window manager draws it: themes centre the title or put it beside
    // up to four buttons and an icon on one side, up to 28 pixels each with
    // their padding, and cut it short rather than widen the window.
    constexpr int side = 4 * 28 + 12;
    return 2 * side;
}

} // namespace tintwork
