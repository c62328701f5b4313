#!/usr/bin/env python3
"""The frame under a real window manager (openbox): dragging its border, staying on
the screen, keys reaching the board after a menu and the help window, the rest
reminder's open box counted as played time."""
import math
import re
import subprocess
import sys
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
    """Counts the ConfigureNotify events of one window (xev on its structure events)."""

    def __init__(self, session, wid):
        self.xev = subprocess.Popen(["xev", "-id", wid, "-event", "structure"], env=session.env,
                                    stdout=subprocess.PIPE, text=True)
        time.sleep(0.3)

    def stop(self):
        self.xev.terminate()
        out = self.xev.communicate(timeout=10)[0]
        return [(int(w), int(h)) for w, h in
                re.findall(r"ConfigureNotify event.*?width (\d+), height (\d+)", out, re.S)]


def drag(s, wid, grip, target, label):
    """Drags the frame's border from `grip` to `target` in STEPS pointer steps;
    returns the client sizes that the window was configured to, and the final geometry."""
    watch = ConfigureWatch(s, wid)
    s.xdotool("mousemove", "--sync", *grip)
    time.sleep(0.2)
    s.xdotool("mousedown", 1)
    time.sleep(0.2)
    for i in range(1, STEPS + 1):
        x = grip[0] + (target[0] - grip[0]) * i // STEPS
        y = grip[1] + (target[1] - grip[1]) * i // STEPS
        s.xdotool("mousemove", "--sync", x, y)
        time.sleep(0.05)
        if i == STEPS // 2:
            s.screenshot(f"{label}-during")
    s.xdotool("mouseup", 1)
    final = s.settle(wid)
    s.screenshot(f"{label}-after")
    sizes = watch.stop()
    print(f"{label}: {len(sizes)} configure events in {STEPS} steps, final {final}")
    return sizes, final


def check_growing_drag(sizes, final, label, dragged=0):
    """`dragged`: 0 when the drag widens the frame, 1 when it makes it taller."""
    if len(sizes) > 3 * STEPS:
        raise Failure(f"{label}: {len(sizes)} configure events for {STEPS} pointer steps")
    # A size once left is never returned to: the frame follows the pointer.
    changes = [size for i, size in enumerate(sizes) if i == 0 or size != sizes[i - 1]]
    for i, size in enumerate(changes):
        if size in changes[:max(0, i - 1)]:
            raise Failure(f"{label}: the size flipped back to {size}: {changes}")
    extents = [size[dragged] for size in changes]
    if extents != sorted(extents):
        raise Failure(f"{label}: the frame shrank while its border was dragged out: {changes}")
    check_rule_size(final, label)


def check_rule_size(geometry, label):
    _, _, w, h = geometry
    if h != rule_height(w) and w != rule_width(h):
        raise Failure(f"{label}: {w}x{h} is not a size of the resize rule")


def check_centred(s, wid, label):
    x, y, w, h = s.outer_geometry(wid)
    dx = (x + w / 2) - SCREEN[0] / 2
    dy = (y + h / 2) - SCREEN[1] / 2
    if abs(dx) > 1 or abs(dy) > 1:
        raise Failure(f"{label}: the frame's centre is {dx:+.1f},{dy:+.1f} px off the screen's")


def test_drags(s, wid):
    x, y, w, h = s.client_geometry(wid)
    left, right, top, bottom = s.frame_extents(wid)
    # Kept clear of the screen's edges, where the window manager steps in itself.
    # The bottom-right corner grip of the frame, dragged down and right.
    sizes, final = drag(s, wid, (x + w + right - 1, y + h + bottom - 1),
                        (x + w + 150, y + h + 90), "corner")
    check_growing_drag(sizes, final, "corner drag")

    # The bottom edge, half way along, dragged down.
    x, y, w, h = final
    sizes, final = drag(s, wid, (x + w // 2, y + h + bottom - 1), (x + w // 2, y + h + 60),
                        "bottom-edge")
    check_growing_drag(sizes, final, "bottom-edge drag", dragged=1)

    # The right edge, half way down, dragged out.
    x, y, w, h = final
    sizes, final = drag(s, wid, (x + w + right - 1, y + h // 2), (x + w + 100, y + h // 2),
                        "edge")
    check_growing_drag(sizes, final, "right-edge drag")

    # From the screen's left edge, the right edge dragged to the screen's right
    # edge: the rule's height for that width is taller than the screen, so the frame
    # ends as the largest frame of the rule that fits, all of it on the screen.
    s.xdotool("windowmove", "--sync", wid, left, top, check=False)
    x, y, w, h = s.settle(wid)
    sizes, final = drag(s, wid, (x + w + right - 1, y + h // 2), (SCREEN[0] - 1, y + h // 2),
                        "screen-edge")
    s.check_on_screen(wid, "drag to the screen's edge")
    check_rule_size(final, "drag to the screen's edge")
    _, _, w, h = final
    if rule_height(w + 1) + top + bottom <= SCREEN[1] and w + 1 + left + right <= SCREEN[0]:
        raise Failure(f"drag to the screen's edge: {w}x{h} is not the largest that fits")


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
    """Game menu opened by mouse, Esc, F1, Esc: typed numbers still reach the board."""
    x, y, _, _ = s.client_geometry(wid)
    s.click(x + 20, y + 10)  # the Game menu's title in the menu bar
    time.sleep(0.3)
    s.keys("Escape")
    s.keys("F1")
    help_window = s.wait_window("Tintwork Help Topics")
    time.sleep(0.3)
    s.keys("Escape")
    if not s.window_gone("Tintwork Help Topics"):
        raise Failure("Esc did not close the help window")
    time.sleep(0.3)
    s.keys("1", "Return", "2", "Return")
    time.sleep(0.3)
    del help_window


def test(s):
    s.start_window_manager()
    s.start()
    wid = s.wait_window(TITLE)
    s.settle(wid)
    check_centred(s, wid, "at start")
    s.screenshot("started")

    test_drags(s, wid)
    test_keys_after_menu_and_help(s, wid)
    s.focus(wid)
    s.keys("alt+g", "a")
    about = s.wait_window("About Tintwork")
    check_fixed_dialog(s, about, "about box")
    s.exit_with_ctrl_x(wid)
    values = s.query(EDITION_KEY)
    if values["Puzzle1"][2] != "2" or values["Puzzle2"][2] != "1" or values["Moves"][2] != "1":
        raise Failure("1 Enter 2 Enter after the menu and the help window did not exchange "
                      f"tiles 1 and 2: Puzzle1={values['Puzzle1']}, Puzzle2={values['Puzzle2']}")

    # The rest reminder, with the real message box left open a few seconds: its
    # seconds count as played.
    s.reg("add", EDITION_KEY, "Duration", "--data", "3597")
    s.start()
    wid = s.wait_window(TITLE)
    box = s.wait_window("Warning", timeout=20)
    opened = time.monotonic()
    time.sleep(4)
    s.focus(box)
    s.keys("Return")
    if not s.window_gone("Warning"):
        raise Failure("the rest reminder did not close")
    open_for = time.monotonic() - opened
    s.exit_with_ctrl_x(wid)
    duration = int(s.query(EDITION_KEY)["Duration"][2])
    if not 3600 + math.floor(open_for) <= duration <= 3600 + math.ceil(open_for) + 3:
        raise Failure(f"Duration {duration} after the reminder stood open {open_for:.1f} s")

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
    sys.exit(harness.run(test, sys.argv[1], "frame"))
