#!/usr/bin/env python3
"""The game natively on Wayland (QT_QPA_PLATFORM=wayland) under a compositor
nested in Xvfb (harness.COMPOSITORS, mutter unless named): exchanges typed after
the help window and after the about box are drawn on the board, not only counted;
drags of the frame's right edge and bottom edge end in the resize rule's shape;
the size a drag gave the frame holds through a click on the menu bar, the help
window, and a maximise and restore; the status bar's size grip drags the frame.
No X window to look at: the board is found on the screen by its green."""
import sys
import threading
import time

import harness
from frame_e2e import rule_height, rule_width
from harness import Failure

EDITION_KEY = r"HKLM\SOFTWARE\Tintwork\Demo"


def board_box(shot):
    """(left, top, right, bottom) of the board's green on the screen, or None."""
    width, height, data = shot
    xs, ys = [], []
    for y in range(0, height, 4):
        row = data[y * width * 3:(y + 1) * width * 3]
        for x in range(0, width, 4):
            if tuple(row[x * 3:x * 3 + 3]) == harness.BOARD_GREEN:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if len(xs) > 100 else None


def board_pixels(shot, box):
    width, _, data = shot
    left, top, right, bottom = box
    return b"".join(data[(y * width + left) * 3:(y * width + right) * 3]
                    for y in range(top, bottom))


def settled_screen(s):
    """The screen once two looks in a row agree."""
    last = [None]

    def same():
        if s.app.poll() is not None:
            raise Failure(f"the program ended ({s.app.poll()}):\n{s.output()[-2000:]}")
        shot = s.screen()
        if shot == last[0]:
            return shot
        last[0] = shot
        return None

    return harness.wait_for(same, "the screen to settle", interval=0.2)


def exchange_is_drawn(s, box, first, second, after):
    """Types `first` Enter `second` Enter; the board's pixels change."""
    before = board_pixels(settled_screen(s), box)
    s.keys(first, "Return", second, "Return")
    harness.wait_for(lambda: board_pixels(s.screen(), box) != before,
                     f"{first} Enter {second} Enter after {after} to be drawn")


def through_dialog(s, keys, what):
    """Opens a dialog with `keys` and closes it with Esc, each waited for by
    its change on the screen."""
    shown = settled_screen(s)
    s.keys(*keys)
    harness.wait_for(lambda: settled_screen(s) != shown, f"the {what} to open")
    opened = settled_screen(s)
    s.keys("Escape")
    harness.wait_for(lambda: settled_screen(s) != opened, f"the {what} to close")


def frame_extent(shot):
    """(the frame's width, the bottom of its green) to the pixel, measured on
    the board's green: it fills the frame's whole width, between the menu bar
    and the status bar; the bottom is taken along a column of its left margin."""
    width, _, data = shot
    left, top, right, bottom = board_box(shot)

    def green(x, y):
        return tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) == harness.BOARD_GREEN

    row, column = (top + bottom) // 2, left + 2
    while green(left - 1, row):
        left -= 1
    while green(right + 1, row):
        right += 1
    while green(column, bottom + 1):
        bottom += 1
    return right - left + 1, bottom, (right, row)


def frame_bottom(shot):
    """The last row of the frame's bottom border: the frame's own colour runs
    down just right of the board's green to there."""
    width, height, data = shot
    right, row = frame_extent(shot)[2]

    def colour(y):
        return data[(y * width + right + 2) * 3:(y * width + right + 3) * 3]

    border = colour(row)
    return next(y for y in range(row, height) if colour(y) != border) - 1


class Protocol:
    """The program's Wayland requests as it sends them (WAYLAND_DEBUG=client on
    its output), read as they come so that the pipe never fills."""

    def __init__(self, app):
        self.lines = []
        self.reader = threading.Thread(target=self.read, args=(app.stdout,), daemon=True)
        self.reader.start()

    def read(self, stream):
        for line in stream:
            self.lines.append(line.decode(errors="replace"))

    def count(self, request):
        return sum(f"{request}(" in line for line in list(self.lines))


def drag_and_check(s, start, offset, wanted, label, handover=None):
    """Drags the frame from `start` by `offset` as a hand does, then waits for
    (the frame's width, the bottom of its green) to become `wanted`.
    `handover`: the press is on the program's own size grip, which hands the
    drag to the compositor (xdg_toplevel.resize); the pointer moves on only once
    the program has sent that request, as on X11 once the window manager has
    the drag: a compositor starts the drag where the pointer is then."""
    (x, y), (dx, dy) = start, offset
    s.xdotool("mousemove", "--sync", x, y)
    sent = handover.count(".resize") if handover else 0
    s.xdotool("mousedown", 1)
    if handover:
        harness.wait_for(lambda: handover.count(".resize") > sent,
                         f"the {label} to hand the drag to the compositor")
    for step in range(1, 21):
        s.xdotool("mousemove", "--sync", x + dx * step // 20, y + dy * step // 20)
        time.sleep(0.05)  # a player's hand, not a wait for the program
    s.xdotool("mouseup", 1)
    last = [None]

    def ended():
        last[0] = frame_extent(settled_screen(s))[:2]
        return last[0] == wanted

    try:
        harness.wait_for(ended, f"the {label} drag to end in the rule's shape", timeout=15)
    except Failure:
        raise Failure(f"{label} dragged by {offset}: ended {last[0][0]} wide with the green's "
                      f"bottom at {last[0][1]}, not {wanted[0]} and {wanted[1]}")
    s.screenshot(f"after-{label.replace(' ', '-')}")


def test_drags(s):
    """The frame's right edge dragged out, then its bottom edge: the dragged
    edge stays where the pointer let go of it, and the other extent becomes the
    rule's. The second drag starts from the first's rule shape, so the height
    it moves is the rule's for the width."""
    shot = settled_screen(s)
    width, bottom, (right, row) = frame_extent(shot)
    distance = 100
    drag_and_check(s, (right + 2, row), (distance, 0),
                   (width + distance, bottom + rule_height(width + distance) - rule_height(width)),
                   "right edge")
    shot = settled_screen(s)
    width, bottom, (right, _) = frame_extent(shot)
    column, distance = right - width // 2, 80
    drag_and_check(s, (column, frame_bottom(shot) - 1), (0, distance),
                   (rule_width(rule_height(width) + distance), bottom + distance), "bottom edge")


def wait_for_extent(s, wanted, what):
    """Waits for (the frame's width, the bottom of its green) to be `wanted`."""
    last = [None]

    def there():
        last[0] = frame_extent(settled_screen(s))[:2]
        return last[0] == wanted

    try:
        harness.wait_for(there, what, timeout=15)
    except Failure:
        raise Failure(f"{what}: {last[0][0]} wide with the green's bottom at {last[0][1]}, "
                      f"not {wanted[0]} and {wanted[1]}")


# Where Qt draws the title bar (no server-side decorations): its maximise
# button, the second of three 18-pixel buttons 5 apart and 8 from the frame's
# right, inside a 3-pixel border; the title bar 30 pixels high above the menu
# bar, the buttons in its middle.
QT_TITLE_BAR = {"mutter-wayland", "weston"}


def title_bar_row(shot):
    """The middle row of Qt's title bar, above the menu bar."""
    return board_box(shot)[1] - 35


def maximise_button(shot):
    width, bottom, (right, _) = frame_extent(shot)
    return right + 3 - 8 - 18 - 5 - 9, title_bar_row(shot)


def move_to_top(s):
    """Drags the frame by Qt's title bar to the top of the screen: weston opens
    it at the screen's bottom, where its bottom edge has no room to be dragged."""
    shot = settled_screen(s)
    width, _, (right, _) = frame_extent(shot)
    x, y = right - width + 60, title_bar_row(shot)
    s.xdotool("mousemove", "--sync", x, y)
    s.xdotool("mousedown", 1)
    for step in range(1, 21):
        s.xdotool("mousemove", "--sync", x, y - (y - 40) * step // 20)
        time.sleep(0.05)  # a player's hand
    s.xdotool("mouseup", 1)
    harness.wait_for(lambda: title_bar_row(settled_screen(s)) < 100,
                     "the frame to move to the top of the screen")


def test_size_holds(s, compositor):
    """The size the drags gave the frame holds through a click on the menu bar
    (the Game menu opened and closed), the help window, and a maximise and
    restore (by the title bar's button, where Qt draws it)."""
    shot = settled_screen(s)
    kept = frame_extent(shot)[:2]
    s.click(frame_extent(shot)[2][0] - kept[0] + 20, board_box(shot)[1] - 10)
    harness.wait_for(lambda: settled_screen(s) != shot, "the Game menu to open")
    s.keys("Escape")
    wait_for_extent(s, kept, "the frame's size after a click on the menu bar")
    through_dialog(s, ["F1"], "help window")
    wait_for_extent(s, kept, "the frame's size after the help window")
    s.screenshot("after-menu-and-help")
    if compositor in QT_TITLE_BAR:
        s.click(*maximise_button(settled_screen(s)))
        harness.wait_for(lambda: frame_extent(settled_screen(s))[0] > kept[0],
                         "the frame to be maximised")
        s.screenshot("maximised")
        s.click(*maximise_button(settled_screen(s)))
        wait_for_extent(s, kept, "the frame's size after a maximise and restore")
        s.screenshot("restored")


def test_grip(s, protocol):
    """The status bar's size grip, at the frame's bottom-right corner, dragged
    down and right: the frame follows, its width where the pointer left it and
    its height the rule's."""
    shot = settled_screen(s)
    width, bottom, (right, _) = frame_extent(shot)
    # The status bar is 20 pixels high below the green; the grip at its right end.
    distance = 100
    drag_and_check(s, (right - 4, bottom + 14), (distance, 60),
                   (width + distance, bottom + rule_height(width + distance) - rule_height(width)),
                   "size grip", handover=protocol)


def test(s, compositor):
    s.start_compositor(compositor)
    s.start(extra_env={"QT_QPA_PLATFORM": "wayland", "WAYLAND_DEBUG": "client"})
    protocol = Protocol(s.app)
    s.output = lambda: "".join(protocol.lines[-40:])
    box = harness.wait_for(lambda: board_box(s.screen()), "the board on the screen")
    s.screenshot("started")
    through_dialog(s, ["F1"], "help window")
    exchange_is_drawn(s, box, "3", "4", "the help window")
    s.screenshot("after-help")
    through_dialog(s, ["alt+g", "a"], "about box")
    exchange_is_drawn(s, box, "5", "6", "the about box")
    s.screenshot("after-about")
    # One Esc leaves the menu bar holding the keys; the numbers still play.
    through_dialog(s, ["alt+g"], "Game menu")
    exchange_is_drawn(s, box, "7", "8", "Esc out of the Game menu")
    if compositor == "weston":
        move_to_top(s)
    test_drags(s)
    test_size_holds(s, compositor)
    test_grip(s, protocol)
    test_size_holds(s, compositor)
    s.keys("ctrl+x")
    if s.wait_exit() != 0:
        raise Failure("the program did not end cleanly")
    values = s.query(EDITION_KEY)
    if values["Moves"][2] != "3" or values["CompleteHelp"][2] != "FALSE":
        raise Failure(f"three typed exchanges stored as {values['Moves'][2]} moves, "
                      f"CompleteHelp={values['CompleteHelp'][2]}")


if __name__ == "__main__":
    compositor = sys.argv[2] if len(sys.argv) > 2 else "mutter-wayland"
    sys.exit(harness.run(lambda s: test(s, compositor), sys.argv[1], f"wayland-{compositor}"))
