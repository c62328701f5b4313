#!/usr/bin/env python3
"""Edge marks with the real program: `tintwork --edge-marks on|off` stores the
choice in the player's own preferences and starts the game, a plain start keeps
it, and the board shows the marks only while they are chosen. A value other
than on or off is refused before any window opens.
"""
import sys

import harness
from harness import Failure

TITLE = "Tintwork - [Demo]"
PREFERENCES_KEY = r"HKLM\SOFTWARE\Tintwork\Preferences"
EDITION_KEY = r"HKLM\SOFTWARE\Tintwork\Demo"
TILE = (53, 40)   # pixels, at the window's first size
MARGIN = 13       # the board's margin before cell 1, pixels


def stored_choice(s):
    r = s.reg("query", PREFERENCES_KEY)
    if r.returncode != 0:
        return None
    return s.query(PREFERENCES_KEY).get("EdgeMarks", (None, 0, None))[2]


def marked_tiles(s, wid):
    """How many of the 25 tiles show something other than flat colour in the
    middle of their top edge, where the mark goes."""
    ox, oy = harness.board_origin(s, wid)
    w, _, data = s.pixels(wid)

    def pixel(x, y):
        i = (y * w + x) * 3
        return tuple(data[i:i + 3])

    marked = 0
    for cell in range(25):
        left = ox + MARGIN + (cell % 5) * TILE[0]
        top = oy + MARGIN + (cell // 5) * TILE[1]
        colours = {pixel(left + x, top + y)
                   for y in range(TILE[1] * 8 // 100, TILE[1] * 22 // 100 + 1)
                   for x in range(TILE[0] * 40 // 100, TILE[0] * 60 // 100 + 1)}
        marked += len(colours) > 1
    return marked


def play(s, args, expect_marks, label):
    s.start(args=args)
    wid = s.wait_window(TITLE)
    s.settle(wid)
    s.screenshot(label, wid)
    found = marked_tiles(s, wid)
    if found != (25 if expect_marks else 0):
        raise Failure(f"{label}: {found} of 25 tiles show a mark, expected "
                      f"{'all' if expect_marks else 'none'}")
    s.exit_with_ctrl_x(wid, label)


def test(s):
    s.start_window_manager()
    play(s, [], False, "first-start-plain")
    if stored_choice(s) is not None:
        raise Failure("a plain start stored an edge marks choice")

    play(s, ["--edge-marks", "on"], True, "marks-on")
    if stored_choice(s) != "TRUE":
        raise Failure(f"--edge-marks on stored {stored_choice(s)!r}")
    if "EdgeMarks" in s.query(EDITION_KEY):
        raise Failure("the choice went among the edition's values")

    play(s, [], True, "plain-start-keeps-marks")

    play(s, ["--edge-marks=off"], False, "marks-off")
    if stored_choice(s) != "FALSE":
        raise Failure(f"--edge-marks=off stored {stored_choice(s)!r}")

    s.start(args=["--edge-marks", "maybe"])
    if s.wait_exit() != 2:
        raise Failure("a faulty --edge-marks value did not end with status 2")
    said = s.output()
    if 'takes on or off, not "maybe"' not in said:
        raise Failure(f"a faulty --edge-marks value was answered with {said!r}")
    if stored_choice(s) != "FALSE":
        raise Failure("a faulty --edge-marks value changed the stored choice")


if __name__ == "__main__":
    sys.exit(harness.run(test, sys.argv[1], "marks"))
