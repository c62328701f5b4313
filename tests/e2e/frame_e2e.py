#!/usr/bin/env python3
"""The frame under a real window manager, the one named on the command line (see
harness.WINDOW_MANAGERS): left alone it keeps its size; dragging a border or the
size grip ends with the dragged extent where the pointer left it and the other
from the resize rule; maximise, full screen and restore; the status bar shown and
every row painted; keys reaching the board after a menu and the help window.
Under openbox also: staying on the screen at its edge, fixed dialogs, the rest
reminder's open box counted as played time, the congratulation dialog."""
import math
import re
import subprocess
import sys
import threading
import time

import harness
from harness import Failure

TITLE = "Tintwork - [Demo]"
EDITION_KEY = r"HKLM\SOFTWARE\Tintwork\Demo"
SCREEN = (1280, 1024)
STEPS = 20


def to_pixels(twips):
    return int(math.floor(twips / 15 + 0.5))


def rule_height(width):
    """The frame's height in pixels that the resize rule gives a frame of this width."""
    tile_width = max(795, math.floor((width * 15 - 600) / 5)) if width > 305 else 795
    tile_height = math.floor(0.75 * tile_width) if width > 305 else 600
    return to_pixels(5 * tile_height + 1500)


def rule_width(height):
    """The frame's width in pixels that the rule gives a frame of this height."""
    if height <= 300:
        return 305
    return to_pixels(5 * math.floor(math.floor((height * 15 - 1500) / 5) * 4 / 3) + 600)


class ConfigureWatch:
    """Counts the ConfigureNotify events of one window (xev on its structure
    events; "root": the root window's substructure, where a program's requests
    to the window manager go). Returns once xev is listening: a property of the
    test's own, set on the window until xev reports its change."""

    PROBE = "_TINTWORK_TEST_PROBE"

    def __init__(self, session, wid):
        which, structure = (["-root"], "substructure") if wid == "root" else (["-id", wid],
                                                                              "structure")
        self.xev = subprocess.Popen(["xev", *which, "-event", structure, "-event", "property"],
                                    env=session.env, stdout=subprocess.PIPE, text=True)
        self.lines = []
        self.times = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

        def listening():
            session.xprop(*which, "-f", self.PROBE, "8s", "-set", self.PROBE, "1")
            return self.saw(self.PROBE)

        harness.wait_for(listening, "xev to listen to the window", interval=0.1)

    def saw(self, text):
        return any(text in line for line in list(self.lines))

    def read(self):
        for line in self.xev.stdout:
            self.lines.append(line)
            if line.startswith("ConfigureNotify"):
                self.times.append(time.monotonic())

    def largest_gap(self):
        """The longest time between two configure events, in milliseconds: what
        a quiet period that ends a resize has to outlast."""
        gaps = [b - a for a, b in zip(self.times, self.times[1:])]
        return round(1000 * max(gaps, default=0))

    def stop(self):
        self.xev.terminate()
        self.xev.wait(timeout=10)
        self.reader.join(timeout=10)
        return [(int(w), int(h)) for w, h in
                re.findall(r"ConfigureNotify event.*?width (\d+), height (\d+)",
                           "".join(self.lines), re.S)]


def drag(s, wid, grip, target, label, reach=None):
    """Drags the frame's border from `grip` to `target` in STEPS pointer steps;
    returns the client sizes that the window was configured to, and the final geometry.
    `reach`: (0 for the width or 1 for the height, pixels): the button is let go
    once the window has that extent (or has stopped short of it), as a player
    lets go when the border has caught up with the pointer."""
    watch = ConfigureWatch(s, wid)
    # The X server sends the press, and the motions after it, to whoever holds
    # the pointer then, in order: a window manager's border needs no wait. The
    # size grip hands the drag to the window manager (_NET_WM_MOVERESIZE) only
    # once the program has handled the press; a window manager that gets it
    # after the pointer has moved on starts the drag there, and one that gets
    # it after the release (weston) drops it. So the pointer moves only then.
    # The pause between the steps is the pace of a player's hand, not a wait
    # for the program; where the drag ends is waited for below.
    handover = ConfigureWatch(s, "root") if handed_over(s, wid, grip) else None
    s.xdotool("mousemove", "--sync", *grip)
    s.xdotool("mousedown", 1)
    if handover:
        harness.wait_for(lambda: handover.saw("_NET_WM_MOVERESIZE"),
                         f"{label}: the grip to hand the drag to the window manager")
        handover.stop()
    for i in range(1, STEPS + 1):
        x = grip[0] + (target[0] - grip[0]) * i // STEPS
        y = grip[1] + (target[1] - grip[1]) * i // STEPS
        s.xdotool("mousemove", "--sync", x, y)
        time.sleep(0.05)
        if i == STEPS // 2:
            s.screenshot(f"{label}-during")
    if reach:
        wait_for_extent(s, wid, *reach, patience=max(1.0, 3 * watch.largest_gap() / 1000))
    # The largest gap between the sizes of the drag itself (not of its end).
    gap = watch.largest_gap()
    s.xdotool("mouseup", 1)
    # Where it never saw the button, the program takes a resize as ended once
    # its sizes have paused for twice the longest gap between them (as it
    # measures them), and at least a second; then it asks for the rule's.
    quiet = max(2.0, 1.0 + 3 * gap / 1000)
    final = s.settle(wid, quiet=quiet)
    if not is_rule_size(final):
        # A drag that went on past the program's request waits up to four times
        # as long before the rule's size is asked for again.
        final = s.settle(wid, quiet=4 * quiet)
    s.screenshot(f"{label}-after")
    sizes = watch.stop()
    print(f"{label}: {len(sizes)} configure events in {STEPS} steps (at most {gap} ms apart), "
          f"final {final}")
    return sizes, final


def handed_over(s, wid, grip):
    """True when a press at `grip` is on the frame's own size grip (inside the
    window) and the window manager takes drags handed to it, as the program asks."""
    x, y, w, h = s.client_geometry(wid)
    inside = x <= grip[0] < x + w and y <= grip[1] < y + h
    return inside and "_NET_WM_MOVERESIZE" in s.xprop("-root", "_NET_SUPPORTED")


def wait_for_extent(s, wid, index, pixels, patience):
    """Waits until the window's width (0) or height (1) is `pixels`, or has not
    changed for `patience` seconds (a busy compositor's sizes lag the pointer)."""
    last, since = None, time.time()
    while time.time() - since < patience:
        extent = s.client_geometry(wid)[2 + index]
        if extent == pixels:
            return
        if extent != last:
            last, since = extent, time.time()
        time.sleep(0.05)


def check_drag(sizes, final, label, dragged, expected):
    """`dragged`: 0 when the drag moved the right edge (the width decides), 1 when
    it moved the bottom edge; `expected`: where the pointer left that extent."""
    if len(sizes) > 3 * STEPS:
        raise Failure(f"{label}: {len(sizes)} configure events for {STEPS} pointer steps")
    # While the border follows the pointer out, the dragged extent never shrinks.
    following = [size[dragged] for size in sizes[:-1]]
    if following != sorted(following):
        raise Failure(f"{label}: the frame shrank while its border was dragged out: {sizes}")
    _, _, w, h = final
    if (w, h)[dragged] != expected:
        raise Failure(f"{label}: ended {w}x{h}; the pointer left the "
                      f"{('width', 'height')[dragged]} at {expected}: {sizes}")
    rule = (w, rule_height(w)) if dragged == 0 else (rule_width(h), h)
    if (w, h) != rule:
        raise Failure(f"{label}: ended {w}x{h}, not the rule's {rule[0]}x{rule[1]}")


def is_rule_size(geometry):
    _, _, w, h = geometry
    return h == rule_height(w) or w == rule_width(h)


def check_rule_size(geometry, label):
    if not is_rule_size(geometry):
        _, _, w, h = geometry
        raise Failure(f"{label}: {w}x{h} is not a size of the resize rule")


def check_centred(s, wid, label):
    x, y, w, h = s.outer_geometry(wid)
    dx = (x + w / 2) - SCREEN[0] / 2
    dy = (y + h / 2) - SCREEN[1] / 2
    if abs(dx) > 1 or abs(dy) > 1:
        raise Failure(f"{label}: the frame's centre is {dx:+.1f},{dy:+.1f} px off the screen's")


def check_centred_on(s, wid, owner, label):
    """The window's frame centred on its owner's (to a pixel of rounding)."""
    x, y, w, h = s.outer_geometry(wid)
    ox, oy, ow, oh = s.outer_geometry(owner)
    dx = (x + w / 2) - (ox + ow / 2)
    dy = (y + h / 2) - (oy + oh / 2)
    if abs(dx) > 1 or abs(dy) > 1:
        raise Failure(f"{label}: its centre is {dx:+.1f},{dy:+.1f} px off its owner's")


def border_grips(s, wid):
    """Where the window manager's right and bottom borders can be taken: just
    outside the window's own edge, half way to its frame's edge but no further
    than 4 pixels (past the drawn border a frame may hold invisible resize
    areas, or a shadow that takes no pointer)."""
    x, y, w, h = s.client_geometry(wid)
    fx, fy, fw, fh = s.frame_window_geometry(wid)
    right = x + w + min(4, max(0, (fx + fw - (x + w)) // 2))
    bottom = y + h + min(4, max(0, (fy + fh - (y + h)) // 2))
    return right, bottom


# Window managers whose frame has no border that resizes one extent: fluxbox
# resizes only at the grips at the ends of its bottom handle (the handle and
# the sides move the window).
CORNERS_ONLY = {"fluxbox"}


def test_drags(s, wid, edges=True):
    # Kept clear of the screen's edges, where the window manager steps in itself.
    # The status bar's size grip, its bottom-right corner, dragged down and right.
    x, y, w, h = s.settle(wid)
    sizes, final = drag(s, wid, (x + w - 3, y + h - 3), (x + w - 3 + 150, y + h - 3 + 90),
                        "size-grip", (0, w + 150))
    check_drag(sizes, final, "size grip drag", 0, w + 150)
    if edges:
        final = test_edge_drags(s, wid, final)

    # The window manager's bottom-right corner, dragged down and right (where
    # it has no side borders, its bottom handle's grip below the window's corner).
    x, y, w, h = final
    right, bottom = border_grips(s, wid)
    expected = w + 60
    if not edges:
        right = x + w - 3
    sizes, final = drag(s, wid, (right, bottom), (right + 60, bottom + 80), "corner",
                        (0, w + 60))
    if not edges:
        # Fluxbox's outline leaves the corner 5 px short of the pointer (the
        # size it gives at the release, before the program asks anything): the
        # dragged extent is kept where fluxbox put it.
        expected = next(size[0] for size in sizes if size[0] != w)
        print(f"corner drag: fluxbox gave the width {expected}, the pointer left it at {w + 60}")
    check_drag(sizes, final, "corner drag", 0, expected)
    return final


def test_edge_drags(s, wid, final):

    # The window manager's bottom edge, half way along, dragged down.
    x, y, w, h = final
    _, bottom = border_grips(s, wid)
    sizes, final = drag(s, wid, (x + w // 2, bottom), (x + w // 2, bottom + 60), "bottom-edge",
                        (1, h + 60))
    check_drag(sizes, final, "bottom-edge drag", 1, h + 60)

    # The bottom edge dragged up again.
    x, y, w, h = final
    _, bottom = border_grips(s, wid)
    sizes, final = drag(s, wid, (x + w // 2, bottom), (x + w // 2, bottom - 40), "bottom-up",
                        (1, h - 40))
    _, _, fw, fh = final
    if (fw, fh) != (rule_width(h - 40), h - 40):
        raise Failure(f"bottom edge dragged up: ended {fw}x{fh}, not {rule_width(h - 40)}x{h - 40}"
                      f": {sizes}")

    # The right edge, half way down, dragged out.
    x, y, w, h = final
    right, _ = border_grips(s, wid)
    sizes, final = drag(s, wid, (right, y + h // 2), (right + 100, y + h // 2), "right-edge",
                        (0, w + 100))
    check_drag(sizes, final, "right-edge drag", 0, w + 100)
    return final


def test_screen_edge(s, wid):
    """From the screen's left edge, the right edge dragged to the screen's right
    edge: the rule's height for that width is taller than the screen, so the frame
    ends as the largest frame of the rule that fits, all of it on the screen."""
    left, right, top, bottom = s.frame_extents(wid)
    s.xdotool("windowmove", "--sync", wid, left, top, check=False)
    x, y, w, h = s.settle(wid)
    grip, _ = border_grips(s, wid)
    _, final = drag(s, wid, (grip, y + h // 2), (SCREEN[0] - 1, y + h // 2), "screen-edge")
    s.check_on_screen(wid, "drag to the screen's edge")
    check_rule_size(final, "drag to the screen's edge")
    _, _, w, h = final
    if rule_height(w + 1) + top + bottom <= SCREEN[1] and w + 1 + left + right <= SCREEN[0]:
        raise Failure(f"drag to the screen's edge: {w}x{h} is not the largest that fits")


def painted_rows(s, wid):
    """The window's rows, each as (most common colour, its share of the row)."""
    w, h, data = s.pixels(wid)
    rows = []
    for y in range(h):
        row = data[y * w * 3:(y + 1) * w * 3]
        counts = {}
        for i in range(0, len(row), 3):
            colour = tuple(row[i:i + 3])
            counts[colour] = counts.get(colour, 0) + 1
        colour, count = max(counts.items(), key=lambda item: item[1])
        rows.append((colour, count / w))
    return rows


def check_painted(s, wid, label):
    """The status bar along the bottom, every row painted, the board's green
    wherever the board does not reach."""
    rows = painted_rows(s, wid)
    black = (0, 0, 0)
    for y, (colour, share) in enumerate(rows):
        if colour == black and share > 0.9:
            raise Failure(f"{label}: row {y} of {len(rows)} is not painted")
    # The menu bar's and the status bar's background is the window's own colour.
    # (The panels' sunken frames draw a lighter line or two.)
    bar_colour = rows[2][0]
    bar_rows = [colour == bar_colour and share > 0.5 for colour, share in rows[-12:]]
    if sum(bar_rows) < 9 or any(colour == harness.BOARD_GREEN for colour, _ in rows[-12:]):
        raise Failure(f"{label}: no status bar along the bottom: {rows[-12:]}")
    green_rows = [y for y, (colour, share) in enumerate(rows) if colour == harness.BOARD_GREEN]
    if not green_rows:
        raise Failure(f"{label}: no board")


def set_state(s, wid, action, states):
    """Asks the window manager to add or remove window states, as a task bar does,
    and waits until the window has them (or not) and its size is steady."""
    s.run_checked(["wmctrl", "-i", "-r", wid, "-b", f"{action},{','.join(states)}"])
    atoms = [f"_NET_WM_STATE_{state.upper()}" for state in states]
    deadline = time.time() + 15
    while True:
        current = s.xprop("-id", wid, "_NET_WM_STATE")
        if all((atom in current) == (action == "add") for atom in atoms):
            break
        if time.time() > deadline:
            raise Failure(f"the window manager did not {action} {states}: {current}")
        time.sleep(0.05)
    return s.settle(wid)


def test_maximise_and_restore(s, wid, label, states, placed_by_wm=False):
    before = s.settle(wid)
    outer = s.outer_geometry(wid)
    set_state(s, wid, "add", states)
    s.screenshot(f"{label}")
    check_painted(s, wid, label)
    set_state(s, wid, "remove", states)
    after = s.settle(wid)
    if not placed_by_wm and s.outer_geometry(wid) != outer:
        raise Failure(f"{label} and restore: the frame was {outer}, is {s.outer_geometry(wid)}")
    if after[2:] != before[2:]:
        raise Failure(f"{label} and restore: the size was {before[2:]}, is {after[2:]}")
    check_painted(s, wid, f"{label}, restored")


MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x08, 0x10, 0x20
MWM_DECOR_TITLE, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x08, 0x20, 0x40


def check_fixed_dialog(s, wid, label):
    """The window asks for a title bar with a close button only, at a fixed size, and
    the window manager offers neither resizing nor maximising. (Openbox keeps
    minimising for every dialog whatever the window asks: its own policy.)"""
    motif = [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", s.xprop("-id", wid, "_MOTIF_WM_HINTS"))]
    if len(motif) < 3:
        raise Failure(f"{label}: no Motif window-manager hints")
    _, functions, decorations = motif[:3]
    if functions & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE) or not functions & MWM_FUNC_CLOSE:
        raise Failure(f"{label}: asks for the functions {functions:#x}")
    if decorations & (MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE) or not decorations & MWM_DECOR_TITLE:
        raise Failure(f"{label}: asks for the decorations {decorations:#x}")
    hints = s.xprop("-id", wid, "WM_NORMAL_HINTS")
    smallest = re.search(r"minimum size: (\d+ by \d+)", hints)
    largest = re.search(r"maximum size: (\d+ by \d+)", hints)
    if not smallest or not largest or smallest.group(1) != largest.group(1):
        raise Failure(f"{label}: not of a fixed size: {hints}")
    allowed = s.xprop("-id", wid, "_NET_WM_ALLOWED_ACTIONS")
    for action in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"):
        if f"_NET_WM_ACTION_{action}" in allowed:
            raise Failure(f"{label}: the window manager offers {action.lower()}: {allowed}")
    if "_NET_WM_ACTION_CLOSE" not in allowed:
        raise Failure(f"{label}: no close button: {allowed}")


def test_keys_after_menu_and_help(s, wid):
    """Typed numbers reach the board after the Game menu is closed with one Esc
    (which leaves the menu bar holding the keys, where Enter would open the menu
    and run "Complete the game"), after it is closed by a click elsewhere, and
    after F1's help window: 3 and 4, 5 and 6, then 1 and 2 are exchanged."""
    x, y, _, h = s.client_geometry(wid)
    s.click(x + 20, y + 10)  # the Game menu's title in the menu bar
    s.wait_menu()
    s.keys("Escape")
    s.keys("3", "Return", "4", "Return")
    s.click(x + 20, y + 10)
    s.wait_menu()
    s.click(x + 30, y + h - 8)  # the status bar's first panel
    s.keys("5", "Return", "6", "Return")
    s.click(x + 20, y + 10)
    s.wait_menu()
    s.keys("Escape")
    s.keys("F1")
    help_window = s.wait_window("Tintwork Help Topics")
    s.wait_active(help_window)
    s.keys("Escape")
    if not s.window_gone("Tintwork Help Topics"):
        raise Failure("Esc did not close the help window")
    # The window manager hands the focus back in its own time, as a player sees.
    s.wait_active(wid)
    s.keys("1", "Return", "2", "Return")


def steady_at_start(s, wid, tiled):
    """Left alone, the frame keeps the size it opened with (the window manager's
    own, when it tiles) and stays where it was put."""
    start = s.settle(wid)
    # No input for a few seconds: the size has to stay steady through them.
    x, y, w, h = s.settle(wid, quiet=3.0)
    if not tiled and (w, h) != (305, 300):
        raise Failure(f"at start: {w}x{h}, not 305x300")
    if (x, y, w, h) != start:
        raise Failure(f"at start: the frame went from {start} to {(x, y, w, h)} by itself")
    return x, y, w, h


# Weston's X window manager publishes no frame extents (_NET_FRAME_EXTENTS):
# neither the program nor the test can know its frame, so its centre is not
# checked there. (It puts its frame, shadow included, where the program asked
# for the window, and back from full screen it puts the window where its
# frame was, 32 px up and left: its place is not checked after that either.)
UNKNOWN_FRAME = {"weston"}


def test(s, wm):
    tiled = wm == "i3"
    if wm in harness.COMPOSITORS:
        s.start_compositor(wm)
    else:
        s.start_window_manager(wm)
    s.start()
    wid = s.wait_window(TITLE)
    steady_at_start(s, wid, tiled)
    if not tiled and wm not in UNKNOWN_FRAME:
        check_centred(s, wid, "at start")
    s.screenshot("started")
    check_painted(s, wid, "at start")

    if not tiled:
        test_drags(s, wid, edges=wm not in CORNERS_ONLY)
        check_painted(s, wid, "after the drags")
        test_maximise_and_restore(s, wid, "maximised", ["maximized_vert", "maximized_horz"])
    test_maximise_and_restore(s, wid, "full-screen", ["fullscreen"],
                              tiled or wm in UNKNOWN_FRAME)
    if wm == "openbox":
        test_screen_edge(s, wid)
    test_keys_after_menu_and_help(s, wid)
    if not tiled and wm not in UNKNOWN_FRAME:
        about = s.open_by_keys(wid, "About Tintwork", "alt+g", "a")
        s.settle(about)
        check_centred_on(s, about, wid, "about box")
        if wm == "openbox":
            check_fixed_dialog(s, about, "about box")
        s.close_with_escape(about, "About Tintwork", "about box")
        # "Complete the game" asks first; Esc answers No and changes nothing.
        box = s.open_by_keys(wid, "Tintwork", "alt+g", "c")
        s.settle(box)
        s.screenshot("message-box")
        check_centred_on(s, box, wid, "message box")
        s.close_with_escape(box, "Tintwork", "message box")
    s.exit_with_ctrl_x(wid)
    values = s.query(EDITION_KEY)
    cells = {n: values[f"Puzzle{n}"][2] for n in range(1, 7)}
    if (cells != {1: "2", 2: "1", 3: "4", 4: "3", 5: "6", 6: "5"} or values["Moves"][2] != "3"
            or values["CompleteHelp"][2] != "FALSE"):
        raise Failure("the numbers typed after the menu and the help window did not exchange "
                      f"tiles 3 and 4, 5 and 6, 1 and 2: {cells}, Moves={values['Moves'][2]}, "
                      f"CompleteHelp={values['CompleteHelp'][2]}")
    if wm == "openbox":
        test_dialogs(s)


def test_dialogs(s):
    # The rest reminder, with the real message box left open a few seconds: its
    # seconds count as played.
    s.reg("add", EDITION_KEY, "Duration", "--data", "3597")
    started = time.monotonic()
    s.start()
    wid = s.wait_window(TITLE)
    box = s.wait_window("Warning", timeout=60)
    opened = time.monotonic()
    # Not a wait for the program: the box is left open for seconds that must then
    # be found counted as played.
    time.sleep(4)
    s.focus(box)
    open_for = time.monotonic() - opened  # at least this long: Return closes it
    s.keys("Return")
    if not s.window_gone("Warning"):
        raise Failure("the rest reminder did not close")
    s.exit_with_ctrl_x(wid)
    ran_for = time.monotonic() - started
    duration = int(s.query(EDITION_KEY)["Duration"][2])
    print(f"rest reminder: open {open_for:.1f} s of the program's {ran_for:.1f} s; "
          f"Duration 3597 -> {duration}")
    # The reminder came at 3600 and the box's seconds counted; no more seconds
    # than the program ran (one more for a timer that fires a little early).
    if not 3600 + math.floor(open_for) <= duration <= 3597 + math.ceil(ran_for) + 1:
        raise Failure(f"Duration {duration} after the reminder stood open {open_for:.1f} s "
                      f"of the program's {ran_for:.1f} s")

    # One exchange from the solved picture: the congratulation dialog, centred,
    # with a close button only.
    harness.one_exchange_from_solved(s, EDITION_KEY)
    s.start()
    wid = s.wait_window(TITLE)
    s.settle(wid)
    s.focus(wid)
    s.keys("3", "Return", "4", "Return")
    checking = s.wait_window("Checking")
    s.settle(checking)
    s.screenshot("congratulation")
    check_fixed_dialog(s, checking, "congratulation dialog")
    check_centred(s, checking, "congratulation dialog")
    s.exit_with_ctrl_x(wid)


if __name__ == "__main__":
    wm = sys.argv[2] if len(sys.argv) > 2 else "openbox"
    sys.exit(harness.run(lambda s: test(s, wm), sys.argv[1], f"frame-{wm}"))
