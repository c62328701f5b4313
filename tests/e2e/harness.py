"""Drives the real tintwork program under Xvfb with real key presses and clicks.

Used by the end-to-end tests in this folder. Each test gets its own X display,
its own XDG_DATA_HOME (so its own saved game) and SDL's disk audio driver, so no
sound server is needed and what the program plays can be inspected.
"""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

# The game's own libraries beside it: the transfer's libcurl part, which the first
# upload loads, and the SDL player.
MODULES = ("libtintwork-transfer.so", "libtintwork-sound.so")


class Failure(Exception):
    pass


_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def end_with_test():
    """For preexec_fn: the child is sent SIGTERM when the test's process dies,
    however it dies (a timeout's SIGKILL runs no cleanup), so that no server or
    compositor outlives its test. Set after any change of user, which clears it."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def _ended_by_signal(signum, _frame):
    raise SystemExit(f"ended by signal {signum}")


def wait_for(condition, what, timeout=30, interval=0.05):
    """condition()'s value as soon as it is true; a Failure naming `what` when it
    has not come true within `timeout` seconds (a generous limit, not a measure)."""
    deadline = time.time() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.time() > deadline:
            raise Failure(f"waited {timeout} s in vain for {what}")
        time.sleep(interval)


# The window managers the frame is tried under: the command, its environment
# beyond the session's, and whether it wants a session bus. Compositing is left
# off where it can be (it draws with the processor here, and changes nothing
# that the tests look at); mutter always composites.
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], {}, False),
    "mutter": (["mutter", "--x11", "--replace", "--sm-disable"], {}, True),
    "kwin": (["kwin_x11", "--replace"], {"KWIN_COMPOSE": "N", "QT_QPA_PLATFORM": "xcb"}, True),
    "xfwm4": (["xfwm4", "--replace", "--compositor=off", "--sm-client-disable"], {}, True),
    "i3": (["i3"], {}, False),
    # Resizes with an outline: the window is given its new size only after the
    # button is let go.
    "fluxbox": (["fluxbox"], {}, False),
}

# Wayland compositors, each nested in the session's X server (a window filling
# its screen) with XWayland beside it: the command, given the session's folder,
# the script that reports the compositor's displays, and the X display to nest
# in; its environment beyond the session's; whether it wants a session bus; and
# whether it must run as an unprivileged user. The pointer and the keys reach
# the compositor through the outer X server, as a player's would; the game's
# windows are looked at through XWayland, where the compositor is the window
# manager.
COMPOSITORS = {
    "mutter-wayland": (lambda tmp, report, host: [
        "mutter", "--wayland", "--nested", "--sm-disable", "--wayland-display", "wayland-tw",
        "--", report],
        {"MUTTER_DEBUG_DUMMY_MODE_SPECS": "1280x1024"}, True, False),
    # Its file capability makes the kernel refuse the installed binary in a
    # container; a plain copy runs.
    "kwin-wayland": (lambda tmp, report, host: [
        private_copy("/usr/bin/kwin_wayland", tmp), "--x11-display", host, "--xwayland",
        "--socket", "wayland-tw", "--width", "1280", "--height", "1024", report],
        {"KWIN_COMPOSE": "Q", "QT_QPA_PLATFORM": "xcb"}, True, False),
    "weston": (lambda tmp, report, host: [
        "weston", "--backend=x11-backend.so", "--xwayland", "--socket=wayland-tw",
        "--width=1280", "--height=1024", f"--config={weston_config(tmp, report)}"],
        {}, False, False),
    "sway": (lambda tmp, report, host: ["sway", "--config", sway_config(tmp, report)],
             {"WLR_BACKENDS": "x11", "WLR_X11_OUTPUTS": "1", "WLR_RENDERER": "pixman",
              "WLR_NO_HARDWARE_CURSORS": "1"}, False, True),
}

# Nested weston follows the outer pointer only from its first crossing of
# weston's window on: about one start in three it misses the crossing that its
# window's map makes under a pointer already there, and then drops every motion
# (the game never sees the pointer). The session gives it a crossing of its own.
CROSSING_NEEDED = {"weston"}

# The WM_CLASS of clients that a window manager starts to draw its frames, whose
# windows carry the titles of the windows they frame.
FRAME_CLIENTS = ("mutter-x11-frames",)

# The unprivileged user that runs a compositor refusing root, and the game in it.
UNPRIVILEGED = (65534, 65534)


def private_copy(binary, folder):
    copy = os.path.join(folder, os.path.basename(binary))
    if not os.path.exists(copy):
        shutil.copyfile(binary, copy)  # without the file capability
        os.chmod(copy, 0o755)
    return copy


def weston_config(folder, report):
    path = os.path.join(folder, "weston.ini")
    with open(path, "w") as f:
        f.write(f"[core]\nxwayland=true\n[shell]\npanel-position=none\n"
                f"[autolaunch]\npath={report}\n")
    return path


def sway_config(folder, report):
    """Sway floating every window, with the border a player grabs, and nothing else."""
    path = os.path.join(folder, "sway.conf")
    with open(path, "w") as f:
        f.write("output * resolution 1280x1024 position 0,0\n"
                "for_window [title=\".*\"] floating enable\n"
                "default_border normal 4\ndefault_floating_border normal 4\n"
                "floating_modifier Mod1\nfocus_follows_mouse no\n"
                f"exec {report}\n")
    return path


# KWin's Breeze borders at the size Normal: as it starts here it draws none at
# the sides and bottom, which leaves a drag no border to take.
KWIN_CONFIG = """\
[org.kde.kdecoration2]
BorderSize=Normal
BorderSizeAuto=false
"""

# i3 with a configuration of its own (no first-run wizard, no status bar).
I3_CONFIG = """\
# i3 config file (v4)
font pango:DejaVu Sans 8
floating_modifier Mod1
"""


class Session:
    """An Xvfb server, a private data folder and helpers to run the game in it."""

    def __init__(self, build_dir, name, screen="1280x1024x24"):
        self.build_dir = os.path.abspath(build_dir)
        self.name = name
        self.tmp = tempfile.mkdtemp(prefix=f"tw-e2e-{name}-")
        self.data_home = os.path.join(self.tmp, "data")
        os.makedirs(self.data_home)
        self.screen_size = tuple(int(v) for v in screen.split("x")[:2])
        self.shots = os.path.join(self.build_dir, "e2e-shots")
        os.makedirs(self.shots, exist_ok=True)
        for old in os.listdir(self.shots):
            if old.startswith(f"{name}-"):
                os.remove(os.path.join(self.shots, old))
        # Xvfb picks a free display itself and tells us which, so sessions
        # running side by side never share one. Without -noreset the server
        # regenerates whenever its last client leaves, and a program connecting
        # at that moment is refused.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=end_with_test)
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            number = announced.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.display = int(number)
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": f":{self.display}",
            "XDG_DATA_HOME": self.data_home,
            "XDG_RUNTIME_DIR": self.tmp,
            "QT_QPA_PLATFORM": "xcb",
            "SDL_AUDIODRIVER": "disk",
            "SDL_DISKAUDIOFILE": os.path.join(self.tmp, "audio.raw"),
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        # The outer X server: where input is sent and the screen is looked at.
        # The same as env's, unless a compositor is nested in it.
        self.host_env = self.input_env = self.env
        self.compositor = None
        self.report_helper = None  # the pid of the compositor's report-displays client
        self.app_user = None
        self.app = None
        self.wm = None
        self.wm_name = None
        self.bus = None
        self.shot_count = 0
        deadline = time.time() + 10
        while subprocess.run(["xdpyinfo"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.time() > deadline:
                raise Failure("Xvfb did not start")
            time.sleep(0.05)

    def start_window_manager(self, name="openbox"):
        """A window manager on this display (one of WINDOW_MANAGERS), with its own
        empty configuration folder and, for those that want one, a session bus of
        its own; returns when it has announced itself on the root window."""
        config = os.path.join(self.tmp, "config")
        os.makedirs(config, exist_ok=True)
        env = dict(self.env, XDG_CONFIG_HOME=config)
        command, extra_env, wants_bus = WINDOW_MANAGERS[name]
        env.update(extra_env)
        if wants_bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.start_session_bus()
        if name == "i3":
            i3_config = os.path.join(config, "i3.conf")
            with open(i3_config, "w") as f:
                f.write(I3_CONFIG)
            command = [*command, "-c", i3_config]
        if name == "fluxbox":
            # Its configuration in the session's folder, not the user's; no
            # wallpaper (whose setter complains in a box of its own), no toolbar.
            # Where ~/.fluxbox is missing, fluxbox writes its own defaults over
            # the file given with -rc (toolbar, wallpaper, the desktop's area
            # cut by the toolbar a moment after start): here it has its own home
            # with that folder. The configuration's version keeps its updater
            # from rewriting the file and reconfiguring fluxbox after the start.
            home = os.path.join(self.tmp, "fluxbox-home")
            os.makedirs(os.path.join(home, ".fluxbox"), exist_ok=True)
            env["HOME"] = home
            init = os.path.join(config, "fluxbox-init")
            overlay = os.path.join(config, "fluxbox-overlay")
            with open(overlay, "w") as f:
                f.write("background: none\n")
            with open(init, "w") as f:
                f.write("session.configVersion: 13\n"
                        f"session.styleOverlay: {overlay}\n"
                        "session.screen0.toolbar.visible: false\n")
            command = [*command, "-rc", init]
        if name == "kwin":
            with open(os.path.join(config, "kwinrc"), "w") as f:
                f.write(KWIN_CONFIG)
        self.wm_name = name
        log_path = os.path.join(self.tmp, "wm.log")
        with open(log_path, "w") as log:
            self.wm = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT,
                                       preexec_fn=end_with_test)
        deadline = time.time() + 30
        while "window id" not in self.xprop("-root", "_NET_SUPPORTING_WM_CHECK"):
            if time.time() > deadline or self.wm.poll() is not None:
                with open(log_path, errors="replace") as log:
                    said = log.read()[-2000:]
                raise Failure(f"{name} did not start (exit status {self.wm.poll()}):\n{said}")
            time.sleep(0.05)

    def start_compositor(self, name):
        """A Wayland compositor (one of COMPOSITORS) nested in this display, with
        XWayland; from then on the game and every look at its windows go to
        XWayland, input and screenshots to the outer display. Returns when the
        compositor manages XWayland's windows."""
        command, extra_env, wants_bus, unprivileged = COMPOSITORS[name]
        config = os.path.join(self.tmp, "config")
        os.makedirs(config, exist_ok=True)
        env = dict(self.env, XDG_CONFIG_HOME=config)
        env.update(extra_env)
        if wants_bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.start_session_bus()
        reported = os.path.join(self.tmp, "displays")
        report = os.path.join(self.tmp, "report-displays")
        with open(report, "w") as f:
            # An XWayland of a plain user's admits that user only: root, who
            # drives the test, is let in too.
            f.write(f"#!/bin/sh\nxhost +si:localuser:root >/dev/null 2>&1\n"
                    f"printf '%s\\n' \"$DISPLAY\" \"$WAYLAND_DISPLAY\" "
                    f"\"$XAUTHORITY\" \"$$\" > {reported}.new && mv {reported}.new {reported}\n"
                    # Stays (a client some compositors want) while its parent lives.
                    "while kill -0 $PPID 2>/dev/null; do sleep 1; done\n")
        os.chmod(report, 0o755)
        preexec = end_with_test
        if unprivileged:
            # It refuses root: it, its folders and the game belong to a plain user.
            self.app_user = UNPRIVILEGED
            for root, dirs, files in os.walk(self.tmp):
                for entry in [root, *(os.path.join(root, f) for f in files)]:
                    os.chown(entry, *UNPRIVILEGED)
            env["HOME"] = self.tmp
            preexec = self.drop_privileges
        self.wm_name = name
        log_path = os.path.join(self.tmp, "wm.log")
        with open(log_path, "w") as log:
            self.wm = subprocess.Popen(command(self.tmp, report, self.env["DISPLAY"]), env=env,
                                       stdout=log, stderr=subprocess.STDOUT,
                                       start_new_session=True, preexec_fn=preexec)
        self.compositor = self.wm

        def displays():
            if self.wm.poll() is not None:
                with open(log_path, errors="replace") as log:
                    raise Failure(f"{name} ended (exit status {self.wm.poll()}):\n"
                                  f"{log.read()[-3000:]}")
            if os.path.exists(reported):
                with open(reported) as f:
                    return f.read().split("\n")

        display, wayland, xauthority, helper = wait_for(displays, f"{name} to start", 60)[:4]
        # Some compositors start their clients outside their own process group
        # (kwin_wayland): the helper is then ended by its pid.
        self.report_helper = int(helper)
        self.env = dict(self.env, DISPLAY=display, WAYLAND_DISPLAY=wayland)
        if xauthority:
            self.env["XAUTHORITY"] = xauthority
        wait_for(lambda: "window id" in self.xprop("-root", "_NET_SUPPORTING_WM_CHECK"),
                 f"{name} to manage XWayland's windows", 60)
        if name in CROSSING_NEEDED:
            self.cross_pointer()

    def cross_pointer(self):
        """Takes the outer display's pointer out of the compositor's window and
        back, by mapping a small window of the outer display under it and
        destroying it once the pointer is in it."""
        location = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.host_env,
                                  capture_output=True, text=True, timeout=30, check=True).stdout
        at = dict(line.split("=", 1) for line in location.splitlines())
        xev = subprocess.Popen(["xev", "-geometry", f"4x4+{at['X']}+{at['Y']}", "-event", "mouse"],
                               env=self.host_env, stdout=subprocess.PIPE, text=True)
        # Ending xev ends its output: a pointer that never enters cannot hang the test.
        limit = threading.Timer(30, xev.terminate)
        limit.start()
        try:
            entered = any(line.startswith("EnterNotify") for line in xev.stdout)
        finally:
            limit.cancel()
            xev.terminate()
            xev.wait(timeout=10)
        if not entered:
            raise Failure("the pointer did not enter a window mapped under it")

    def drop_privileges(self):
        os.setgroups([])
        os.setgid(UNPRIVILEGED[1])
        os.setuid(UNPRIVILEGED[0])
        end_with_test()

    def start_session_bus(self):
        """A D-Bus session bus for this session only; returns its address."""
        address = f"unix:path={os.path.join(self.tmp, 'bus')}"
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                     f"--address={address}"], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    preexec_fn=end_with_test)
        deadline = time.time() + 10
        while not os.path.exists(os.path.join(self.tmp, "bus")):
            if time.time() > deadline or self.bus.poll() is not None:
                raise Failure("the session bus did not start")
            time.sleep(0.02)
        return address

    # --- the program -----------------------------------------------------
    def start(self, program="tintwork", extra_env=None, args=()):
        env = dict(self.env)
        env.update(extra_env or {})
        self.app = subprocess.Popen([os.path.join(self.build_dir, program), *args], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    preexec_fn=self.drop_privileges if self.app_user
                                    else end_with_test)
        return self.app

    def wait_exit(self, timeout=30):
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.screenshot("hung")
            self.app.kill()
            raise Failure("the program did not end")

    def exit_with_ctrl_x(self, wid, what="the program"):
        """Closes the game as a player does and checks that it ended cleanly."""
        self.focus(wid)
        self.keys("ctrl+x")
        if self.wait_exit() != 0:
            raise Failure(f"{what} did not end cleanly")

    def program_copy(self, program="tintwork", leave_out=()):
        """A private copy of the built game with its resources, for a test that
        changes the program's folder. Returns the path of the copy."""
        folder = os.path.join(self.tmp, "program")
        os.makedirs(folder)
        for name in os.listdir(self.build_dir):
            if name.endswith((".wav", ".HLP", ".ini", ".png") + MODULES) and name not in leave_out:
                shutil.copy2(os.path.join(self.build_dir, name), folder)
        shutil.copy2(os.path.join(self.build_dir, program), os.path.join(folder, "tintwork"))
        return os.path.join(folder, "tintwork")

    def output(self):
        return self.app.stdout.read().decode(errors="replace") if self.app.stdout else ""

    # --- X ---------------------------------------------------------------
    # xdotool's commands that send input: they go to the outer X server, which
    # hands them to a nested compositor as a player's devices would.
    INPUT = {"mousemove", "mousedown", "mouseup", "click", "key", "keydown", "keyup", "type"}

    def xdotool(self, *args, check=True):
        env = self.input_env if args and args[0] in self.INPUT else self.env
        r = subprocess.run(["xdotool", *map(str, args)], env=env, capture_output=True,
                           text=True, timeout=30)
        if check and r.returncode != 0:
            raise Failure(f"xdotool {' '.join(map(str, args))}: {r.stderr.strip()}")
        return r.stdout.strip()

    def windows_named(self, title):
        """The ids of the mapped windows whose title is exactly `title`: the
        program's, not another client's that shows the same title (mutter 48
        draws a window's frame in a client of its own, mutter-x11-frames, whose
        frame window takes the framed window's title)."""
        found = self.xdotool("search", "--onlyvisible", "--name", "^" + re.escape(title) + "$",
                             check=False).split()
        return [w for w in found if not re.search(r'"(?:%s)"' % "|".join(FRAME_CLIENTS),
                                                  self.xprop("-id", w, "WM_CLASS"))]

    def wait_window(self, title, timeout=30):
        """The id of the first mapped window whose title is exactly `title`."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.windows_named(title)
            if found:
                return found[0]
            if self.app and self.app.poll() is not None:
                raise Failure(f"the program ended before '{title}' appeared:\n{self.output()}")
            time.sleep(0.05)
        self.screenshot("missing-window")
        raise Failure(f"no window '{title}' within {timeout} s")

    def wait_menu(self, timeout=15):
        """The id of a mapped drop-down or popup menu (a window of its own in X).
        Qt 6.4 names the menu's type only on its first window: a menu closed by
        Esc or by a click elsewhere opens next time in a new window of no menu
        type, known then as the program's unnamed override-redirect window."""
        def is_menu(w):
            kind = self.xprop("-id", w, "_NET_WM_WINDOW_TYPE")
            if "_MENU" in kind:
                return True
            if "TOOLTIP" in kind or '"tintwork"' not in self.xprop("-id", w, "WM_CLASS"):
                return False
            info = subprocess.run(["xwininfo", "-id", w], env=self.env, capture_output=True,
                                  text=True, timeout=30).stdout
            return "Override Redirect State: yes" in info

        def menu():
            found = self.xdotool("search", "--onlyvisible", "--name", "", check=False).split()
            return next((w for w in found if is_menu(w)), None)

        return wait_for(menu, "a menu to open", timeout)

    def wait_active(self, wid, timeout=30):
        """Waits until the window manager has made `wid` the active window."""
        deadline = time.time() + timeout
        while int(self.xdotool("getactivewindow", check=False) or 0) != int(wid):
            if time.time() > deadline:
                raise Failure(f"the window {wid} did not become active")
            time.sleep(0.05)

    def window_gone(self, title, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not self.windows_named(title):
                return True
            time.sleep(0.05)
        return False

    def xprop(self, *args):
        return subprocess.run(["xprop", *args], env=self.env, capture_output=True, text=True,
                              timeout=30).stdout

    def client_geometry(self, wid):
        """(x, y, width, height) of the window's own area, in root coordinates."""
        out = subprocess.run(["xwininfo", "-id", wid], env=self.env, capture_output=True,
                             text=True, timeout=30).stdout

        def value(label):
            return int(re.search(label + r":\s+(-?\d+)", out).group(1))

        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                value("Height"))

    def frame_window_geometry(self, wid):
        """(x, y, width, height) of the window manager's frame window around the
        window (the window itself when it has none): the window's ancestor that is
        a child of the root window."""
        window = wid
        while True:
            tree = subprocess.run(["xwininfo", "-id", window, "-tree"], env=self.env,
                                  capture_output=True, text=True, timeout=30).stdout
            root = re.search(r"Root window id: (0x[0-9a-f]+)", tree).group(1)
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1)
            if parent == root:
                return self.client_geometry(window)
            window = parent

    def run_checked(self, command):
        r = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            raise Failure(f"{' '.join(command)}: {r.stderr.strip()}")
        return r.stdout

    def frame_extents(self, wid):
        """(left, right, top, bottom) of the window manager's frame; zeros without one."""
        found = re.findall(r"\d+", self.xprop("-id", wid, "_NET_FRAME_EXTENTS").split("=")[-1])
        return tuple(int(v) for v in found) if len(found) == 4 else (0, 0, 0, 0)

    def outer_geometry(self, wid):
        """(x, y, width, height) of the window with its frame."""
        x, y, w, h = self.client_geometry(wid)
        left, right, top, bottom = self.frame_extents(wid)
        return x - left, y - top, w + left + right, h + top + bottom

    def settle(self, wid, quiet=0.8):
        """The window's geometry once it has not changed for `quiet` seconds."""
        last = self.client_geometry(wid)
        stable_since = time.time()
        deadline = time.time() + 30 + quiet
        while time.time() - stable_since < quiet:
            if time.time() > deadline:
                raise Failure(f"the window kept changing: {last}")
            time.sleep(0.1)
            now = self.client_geometry(wid)
            if now != last:
                last, stable_since = now, time.time()
        return last

    def check_on_screen(self, wid, label):
        """The window with its frame lies all on the screen."""
        x, y, w, h = self.outer_geometry(wid)
        width, height = self.screen_size
        if x < 0 or y < 0 or x + w > width or y + h > height:
            raise Failure(f"{label}: the window {w}x{h} at {x},{y} is not all on the screen")

    def geometry(self, wid):
        out = self.xdotool("getwindowgeometry", "--shell", wid)
        values = dict(line.split("=", 1) for line in out.splitlines())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def focus(self, wid):
        self.xdotool("windowactivate", "--sync", wid, check=False)
        self.xdotool("windowfocus", "--sync", wid, check=False)

    def open_by_keys(self, wid, title, *keys):
        """Presses the keys in window `wid`; returns the window titled `title` they open."""
        self.focus(wid)
        self.keys(*keys)
        return self.wait_window(title)

    def close_with_escape(self, wid, title, what):
        self.focus(wid)
        self.keys("Escape")
        if not self.window_gone(title):
            raise Failure(f"Esc did not close the {what}")

    def keys(self, *keys, delay=40):
        for k in keys:
            self.xdotool("key", "--delay", delay, k)
            time.sleep(delay / 1000)

    def type(self, text):
        self.xdotool("type", "--delay", 40, text)

    def click(self, x, y):
        self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", 1)
        time.sleep(0.05)

    def screenshot(self, label, wid="root"):
        self.shot_count += 1
        path = os.path.join(self.shots, f"{self.name}-{self.shot_count:02d}-{label}.png")
        # The fastest compression: a compositor's noisy root makes the default slow.
        subprocess.run(["import", "-window", wid, "-define", "png:compression-level=1", path],
                       env=self.host_env if wid == "root" else self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def pixels(self, wid):
        """The window's pixels as (width, height, bytes RGB)."""
        if self.compositor:
            # What the compositor shows of the window, from the outer screen.
            x, y, w, h = self.client_geometry(wid)
            command = ["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        else:
            command = ["import", "-window", wid]
        r = subprocess.run([*command, "-depth", "8", "ppm:-"], env=self.host_env,
                           capture_output=True, timeout=30)
        data = r.stdout
        # P6\n<w> <h>\n<max>\n<bytes>
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        pos += 1
        return int(fields[1]), int(fields[2]), data[pos:]

    def screen(self):
        """The whole screen's pixels as (width, height, bytes RGB): what a
        player sees, windows of a native Wayland program included."""
        r = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                           env=self.host_env, capture_output=True, timeout=30)
        width, height = self.screen_size
        return width, height, r.stdout

    def wait_pixels(self, wid, condition, what, timeout=30):
        """The window's pixels (as pixels() gives them) once condition(them) holds."""
        deadline = time.time() + timeout
        while True:
            shot = self.pixels(wid)
            if condition(shot):
                return shot
            if time.time() > deadline:
                raise Failure(f"waited in vain for {what}")
            time.sleep(0.1)

    def painted(self, wid, timeout=30):
        """The window's pixels once two captures in a row agree: what it shows
        after the events sent so far (a screenshot's moment, never a fixed wait)."""
        last = []

        def unchanged(shot):
            same = last == [shot]
            last[:] = [shot]
            return same

        return self.wait_pixels(wid, unchanged, "the window to finish painting", timeout)

    def input_handled(self, wid):
        """Returns once the program has handled the keys and clicks sent to it so
        far: the about box, asked for after them, opens only then (and is closed
        again). Works for a window that another covers, unlike a look at its pixels."""
        about = self.open_by_keys(wid, "About Tintwork", "alt+g", "a")
        self.close_with_escape(about, "About Tintwork", "about box")

    # --- the store -------------------------------------------------------
    def reg(self, *args):
        return subprocess.run([os.path.join(self.build_dir, "tintwork-reg"), *args], env=self.env,
                              capture_output=True, text=True, timeout=30)

    def query(self, key):
        """{name: (type, size, text)} of one key of the hive."""
        r = self.reg("query", key)
        if r.returncode != 0:
            raise Failure(f"tintwork-reg query {key}: {r.stderr}")
        values = {}
        for line in r.stdout.splitlines():
            parts = line.split("\t")
            if len(parts) >= 3:
                values[parts[0]] = (parts[1], int(parts[2]), parts[3] if len(parts) > 3 else "")
        return values

    def close(self):
        """Ends everything the session started, whatever state it is in: each
        step on its own, so that one that fails leaves none of the others running."""
        def end(process, group=False):
            if not process or process.poll() is not None:
                return
            try:
                if group:  # with the clients it started (XWayland, the displays' report)
                    os.killpg(process.pid, signal.SIGTERM)
                else:
                    process.terminate()
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            except OSError:
                pass
            if group:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except OSError:
                    pass

        end(self.app)
        end(self.compositor, group=True)
        if self.report_helper:
            try:
                os.kill(self.report_helper, signal.SIGKILL)
            except OSError:
                pass
        for process in (self.wm, self.bus, self.xvfb):
            end(process)
        shutil.rmtree(self.tmp, ignore_errors=True)


BOARD_GREEN = (0, 128, 0)
# The home cell of each tile, 1 to 25 (the number in its tag).
HOME_CELLS = [5, 25, 4, 3, 17, 21, 11, 22, 16, 2, 8, 13, 6, 15, 12, 7, 10, 18, 24, 14, 9, 1,
              20, 23, 19]


def one_exchange_from_solved(session, key):
    """Stores an arrangement with every tile home but 3 and 4, which are on each
    other's home cell: typing 3 Enter 4 Enter completes the picture."""
    for tile, home in enumerate(HOME_CELLS, start=1):
        cell = {3: HOME_CELLS[3], 4: HOME_CELLS[2]}.get(tile, home)
        if session.reg("add", key, f"Puzzle{tile}", "--data", str(cell)).returncode != 0:
            raise Failure(f"could not set Puzzle{tile}")


def board_origin(session, wid):
    """Top-left pixel of the board inside the frame window (the first dark green row)."""
    w, h, data = session.pixels(wid)

    def green(x, y):
        i = (y * w + x) * 3
        return tuple(data[i:i + 3]) == BOARD_GREEN

    for y in range(h):
        for x in range(min(w, 40)):
            if green(x, y) and green(x, y + 1) and green(x + 1, y):
                return x, y
    raise Failure("no board found in the frame window")


def wait_board(session, wid):
    """The board's origin once the frame shows the board and has finished painting."""
    def shows_board(_shot):
        try:
            board_origin(session, wid)
            return True
        except Failure:
            return False

    session.wait_pixels(wid, shows_board, "the board to be shown")
    session.painted(wid)
    return board_origin(session, wid)


def run(test, build_dir, name, session_class=None):
    """Runs test(session) in a new session (a Session unless session_class says
    otherwise); prints a closing line and returns its status. A test ended by
    a signal ends its session's processes too."""
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, _ended_by_signal)
    session = (session_class or Session)(build_dir, name)
    try:
        test(session)
        print(f"{name}: 1 passed, 0 failed")
        return 0
    except Exception as e:  # noqa: BLE001 - every failure is reported the same way
        try:
            session.screenshot("failure")
        except Exception:  # noqa: BLE001
            pass
        print(f"{name}: FAILED: {e}\n(screenshots in {session.shots})", file=sys.stderr)
        return 1
    finally:
        session.close()
