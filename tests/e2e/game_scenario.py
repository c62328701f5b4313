"""The game that both end-to-end game tests play: game_e2e.py with the Linux
program and tests/windows/wine_e2e.py with tintwork.exe under Wine. The player's
clicks and key presses, and the board and the saved game they leave; each test
plays it through its own session (a harness.Session or one like it)."""
import re

from harness import Failure

TITLE = "Tintwork - [Demo]"
EDITION_KEY = r"HKLM\SOFTWARE\Tintwork\Demo"
CODE_KEY = r"HKLM\SOFTWARE\Tintwork"

# Tile 1 (on cell 1) with tile 25 (on cell 25), by mouse.
CLICKED_CELLS = (1, 25)
# A number no tile has: refused with a message box, answered with Enter.
REFUSED_KEYS = ("2", "6")
REFUSED_TITLE = "Tintwork"
REFUSED_TEXT = "Invalid tile ID!\nInput again..."
# Then tiles 3 and 4 by number: both go home.
TYPED_KEYS = ("3", "Return", "4", "Return")

# What Ctrl+X saves: the edition's 31 values, each in a 50-byte slot, these as
# the scenario leaves them.
SAVED_COUNT = 31
SAVED = {"Puzzle1": "25", "Puzzle25": "1", "Puzzle3": "4", "Puzzle4": "3", "Puzzle2": "2",
         "Moves": "2", "CompleteHelp": "FALSE", "SoundEffect": "TRUE"}


def cell_centre(origin, cell):
    """A cell's centre in the frame window, the board's top-left pixel at `origin`."""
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


def board_now(s, wid, origin):
    """The board as drawn once the program has handled the input sent so far."""
    s.input_handled(wid)
    # The pointer away from the board: a tile's tooltip would be on the captures.
    s.xdotool("mousemove", "0", "0")
    return crop(s.painted(wid), origin)


def play(s, wid, origin, box_text=None):
    """Plays the scenario in the frame `wid`, whose board starts at `origin` in
    it, and returns the board as drawn afterwards. `box_text(box)`, for a session
    that can read a message box, gives the text of the refused number's box."""
    s.focus(wid)
    x, y, _, _ = s.client_geometry(wid)
    s.screenshot("started", wid)
    for cell in CLICKED_CELLS:
        cx, cy = cell_centre(origin, cell)
        s.click(x + cx, y + cy)
    s.focus(wid)
    s.keys(*REFUSED_KEYS)
    box = s.wait_window(REFUSED_TITLE)
    s.screenshot("refused-number", box)
    if box_text:
        text = box_text(box)
        if text != REFUSED_TEXT:
            raise Failure(f"the refused number's box says {text!r}, not {REFUSED_TEXT!r}")
    s.focus(box)
    s.keys("Return")
    if not s.window_gone(REFUSED_TITLE):
        raise Failure("the refused-number message did not close")
    s.focus(wid)
    s.keys(*TYPED_KEYS)
    board = board_now(s, wid, origin)
    s.screenshot("played", wid)
    return board


def check_saved(s):
    """Checks the saved game after Ctrl+X; returns the installation code."""
    values = s.query(EDITION_KEY)
    if len(values) != SAVED_COUNT:
        raise Failure(f"expected {SAVED_COUNT} values, found {len(values)}: {values}")
    for name, text in SAVED.items():
        got = values.get(name)
        if got is None or got[2] != text or got[0] != "REG_SZ" or got[1] != 50:
            raise Failure(f"{name}: expected '{text}' in a 50-byte REG_SZ, found {got}")
    code = s.query(CODE_KEY)["(Default)"]
    if code[0] != "REG_SZ" or code[1] != 16 or not re.fullmatch(r"\d{3}(-\d{3}){3}", code[2]):
        raise Failure(f"installation code: {code}")
    return code[2]


def check_resumed(s, wid, origin, before):
    """The next start shows the board as it was at the close."""
    s.xdotool("mousemove", "0", "0")
    if crop(s.painted(wid), origin) != before:
        raise Failure("the board after the restart differs from the board at close")
    s.screenshot("restarted", wid)
