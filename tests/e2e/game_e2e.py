#!/usr/bin/env python3
"""The real game end to end: play by mouse and keys, close, read the saved game back,
start again and find the same board."""
import signal
import sys

import harness
from harness import Failure

TITLE = "Tintwork - [Demo]"
EDITION_KEY = r"HKLM\SOFTWARE\Tintwork\Demo"


def cell_centre(origin, cell):
    ox, oy = origin
    col, row = (cell - 1) % 5, (cell - 1) // 5
    return ox + 13 + col * 53 + 26, oy + 13 + row * 40 + 20


def crop(shot, origin):
    """The board's 278 x 213 pixels out of the window's."""
    w, _, data = shot
    ox, oy = origin
    rows = []
    for y in range(oy, oy + 213):
        start = (y * w + ox) * 3
        rows.append(data[start:start + 278 * 3])
    return b"".join(rows)


def board_after_input(session, wid, origin):
    """The board once the program has handled the clicks and keys sent so far."""
    session.input_handled(wid)
    return crop(session.painted(wid), origin)


def expect(values, name, text):
    got = values.get(name)
    if got is None or got[2] != text:
        raise Failure(f"{name}: expected '{text}', found {got}")
    if got[0] != "REG_SZ" or got[1] != 50:
        raise Failure(f"{name}: expected a 50-byte REG_SZ slot, found {got}")


def test(s):
    s.start()
    wid = s.wait_window(TITLE)
    origin = harness.wait_board(s, wid)
    s.focus(wid)
    x, y, _, _ = s.geometry(wid)
    s.screenshot("started")

    # Mouse: tile 1 (on cell 1) with tile 25 (on cell 25).
    for cell in (1, 25):
        cx, cy = cell_centre(origin, cell)
        s.click(x + cx, y + cy)
    # Keys: a refused number first (its message is answered with Enter),
    # then tiles 3 and 4 by number; both go home.
    s.focus(wid)
    s.keys("2", "6")
    box = s.wait_window("Tintwork")
    s.focus(box)
    s.keys("Return")
    if not s.window_gone("Tintwork"):
        raise Failure("the refused-number message did not close")
    s.focus(wid)
    s.keys("3", "Return", "4", "Return")
    before = board_after_input(s, wid, origin)
    s.screenshot("played")

    s.exit_with_ctrl_x(wid)
    values = s.query(EDITION_KEY)
    if len(values) != 31:
        raise Failure(f"expected 31 values, found {len(values)}")
    for name, text in {"Puzzle1": "25", "Puzzle25": "1", "Puzzle3": "4", "Puzzle4": "3",
                       "Puzzle2": "2", "Moves": "2", "CompleteHelp": "FALSE",
                       "SoundEffect": "TRUE"}.items():
        expect(values, name, text)
    code = s.query(r"HKLM\SOFTWARE\Tintwork")["(Default)"]
    if code[1] != 16 or len(code[2]) != 15:
        raise Failure(f"installation code: {code}")

    # The second start shows the same board.
    s.start()
    wid = s.wait_window(TITLE)
    origin = harness.wait_board(s, wid)
    after = crop(s.pixels(wid), origin)
    s.screenshot("restarted")
    if after != before:
        raise Failure("the board after the restart differs from the board at close")
    # A request to quit (as at the end of a desktop session) saves like a close.
    s.focus(wid)
    s.keys("1", "0", "Return", "1", "1", "Return")
    board_after_input(s, wid, origin)
    s.app.send_signal(signal.SIGTERM)
    if s.wait_exit() != 0:
        raise Failure("SIGTERM did not end the program through its close")
    again = s.query(EDITION_KEY)
    if again["Moves"][2] != "3" or again["Puzzle10"][2] != "11" or again["Puzzle1"][2] != "25":
        raise Failure(f"the exchange before SIGTERM was not saved: {again}")


if __name__ == "__main__":
    sys.exit(harness.run(test, sys.argv[1], "game"))
