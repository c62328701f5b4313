#!/usr/bin/env python3
"""The real frame maximised, minimised and restored under a window manager
(openbox), as a player does it: a double click on the title bar maximises, the
window manager's minimise hides it, activating it brings it back, a second
double click restores it. Maximised, the board grows; back from minimised it
is as it was before; restored, the frame and the tiles have their size from
before."""
import math
import re
import sys
import time

import harness
from harness import Failure

TITLE = "Tintwork - [Demo]"
EDITION_KEY = r"HKLM\SOFTWARE\Tintwork\Demo"
GREEN = harness.BOARD_GREEN


def to_pixels(twips):
    return int(math.floor(twips / 15 + 0.5))


def grid_width(tile_width):
    """The five tiles' width in pixels: their edges are rounded, not their sizes."""
    return to_pixels(195 + 5 * tile_width) - to_pixels(195)


def measured_grid_width(s, wid):
    """From the board's first tile to the last pixel that is not the board's green,
    along a row through the first row of tiles."""
    w, _, data = s.pixels(wid)
    ox, oy = harness.board_origin(s, wid)
    y = oy + 13 + 20  # through the first row of tiles, below their rounded corners
    row = [tuple(data[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)]
    tiles = [x for x in range(ox, w) if row[x] != GREEN]
    if not tiles:
        raise Failure("no tiles found on the board")
    return tiles[-1] - tiles[0] + 1


def harness_painted_grid(s, wid):
    """The tiles' span once the frame has finished painting."""
    s.painted(wid)
    return measured_grid_width(s, wid)


def wm_state(s, wid):
    found = re.search(r"window state: (\w+)", s.xprop("-id", wid, "WM_STATE"))
    return found.group(1) if found else "Withdrawn"


def net_state(s, wid):
    return s.xprop("-id", wid, "_NET_WM_STATE")


def wait_for(what, condition, timeout=15, found=None):
    deadline = time.time() + timeout
    while not condition():
        if time.time() > deadline:
            raise Failure(f"waited in vain for {what}" + (f"; found {found()}" if found else ""))
        time.sleep(0.1)


def double_click_title(s, wid):
    x, y, w, _ = s.outer_geometry(wid)
    _, _, top, _ = s.frame_extents(wid)
    s.xdotool("mousemove", "--sync", x + w // 2, y + top // 2)
    s.xdotool("click", "--repeat", 2, "--delay", 80, 1)


def test(s):
    s.start_window_manager()
    s.start()
    wid = s.wait_window(TITLE)
    normal = s.settle(wid)
    before = measured_grid_width(s, wid)
    if before != grid_width(795):
        raise Failure(f"at start the tiles span {before} px, not {grid_width(795)}")

    double_click_title(s, wid)
    wait_for("the frame to be maximised", lambda: "MAXIMIZED_VERT" in net_state(s, wid))
    _, _, width, _ = s.settle(wid)
    wait_for("the tiles to grow with the maximised frame",
             lambda: before < measured_grid_width(s, wid) <= width,
             found=lambda: measured_grid_width(s, wid))
    maximised = harness_painted_grid(s, wid)
    s.screenshot("maximised")

    s.xdotool("windowminimize", "--sync", wid)
    wait_for("the frame to be minimised", lambda: wm_state(s, wid) == "Iconic")
    s.xdotool("windowactivate", "--sync", wid, check=False)
    wait_for("the frame to come back", lambda: wm_state(s, wid) == "Normal")
    s.settle(wid)
    if "MAXIMIZED_VERT" not in net_state(s, wid):
        raise Failure("the frame came back from minimised not maximised")
    if harness_painted_grid(s, wid) != maximised:
        raise Failure(f"back from minimised the tiles span {measured_grid_width(s, wid)} px, "
                      f"not {maximised}")

    double_click_title(s, wid)
    wait_for("the frame to be restored", lambda: "MAXIMIZED" not in net_state(s, wid))
    restored = s.settle(wid)
    if restored[2:] != normal[2:]:
        raise Failure(f"restored to {restored[2:]}, not the size before, {normal[2:]}")
    wait_for(f"the tiles to span {before} px again", lambda: measured_grid_width(s, wid) == before)
    s.screenshot("restored")

    # The board still plays: an exchange by keys, saved at the close.
    s.focus(wid)
    s.keys("1", "Return", "2", "Return")
    s.exit_with_ctrl_x(wid)
    if s.query(EDITION_KEY)["Moves"][2] != "1":
        raise Failure("the exchange after restoring was not made")


if __name__ == "__main__":
    sys.exit(harness.run(test, sys.argv[1], "window_state"))
