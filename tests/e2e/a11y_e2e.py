#!/usr/bin/python3
"""The real game read by a real screen-reader client: a private session D-Bus, the
AT-SPI registry it starts on demand, and pyatspi walking the accessible tree from
the desktop. Asserts the board's 25 tiles with their names, the status panels'
values, and that a typed exchange renames the two tiles and is announced."""
import os
import re
import signal
import subprocess
import sys
import time

import harness
from harness import Failure

TITLE = "Tintwork - [Demo]"
COLOURS = {"navy", "red", "orange", "yellow", "lime", "mint", "teal", "sky blue", "blue", "violet",
           "lavender", "magenta", "pink", "burgundy", "brown", "sand", "grey brown", "clay",
           "sea green"}
TILE_NAME = re.compile(r"Tile (\d+), on cell (\d+): top ([a-z ]+), right ([a-z ]+), "
                       r"bottom ([a-z ]+), left ([a-z ]+)$")
PANELS = ("Minutes played", "Moves", "Correct tiles")


class SessionBus:
    """A session D-Bus of the test's own; the AT-SPI bus and registry that it
    activates end with it."""

    def __init__(self, env):
        read_end, write_end = os.pipe()
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
            env=env, pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            self.address = announced.readline().strip()
        if not self.address:
            raise Failure("the session D-Bus did not start")

    def close(self):
        self.daemon.send_signal(signal.SIGTERM)
        try:
            self.daemon.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.daemon.kill()


def wait_for(what, read, timeout=15):
    deadline = time.time() + timeout
    while True:
        value = read()
        if value is not None:
            return value
        if time.time() > deadline:
            raise Failure(f"{what} not found within {timeout} s")
        time.sleep(0.2)


def find_application(pyatspi, name):
    def read():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        return None
    return wait_for(f"application '{name}' on the accessibility bus", read)


def board_table(pyatspi, app):
    return wait_for("the board's table", lambda: pyatspi.findDescendant(
        app, lambda a: a.getRoleName() == "table" and a.name == "Board"))


def read_tiles(table):
    """Tile names in cell order, through the table interface (row by row)."""
    grid = table.queryTable()
    if (grid.nRows, grid.nColumns) != (5, 5) or table.childCount != 25:
        raise Failure(f"board is {grid.nRows} x {grid.nColumns} with {table.childCount} children")
    cells = []
    for row in range(5):
        for column in range(5):
            cell = grid.getAccessibleAt(row, column)
            if cell.getRoleName() != "table cell" or cell.name != table[row * 5 + column].name:
                raise Failure(f"cell {row},{column}: {cell.getRoleName()} '{cell.name}'")
            cells.append((cell.name, cell.description))
    return cells


def read_panels(pyatspi, app):
    values = {}
    for name in PANELS:
        panel = pyatspi.findDescendant(app, lambda a, n=name: a.name == n and a.getRoleName() == "label")
        if panel is None:
            raise Failure(f"no status panel named '{name}'")
        values[name] = panel.queryText().getText(0, -1)
    return values


def check_tiles(cells, placed):
    """placed: cell -> tile. Every name names its tile, its cell and four known colours."""
    for cell, (name, description) in enumerate(cells, start=1):
        m = TILE_NAME.match(name)
        if not m or (int(m[1]), int(m[2])) != (placed.get(cell, cell), cell):
            raise Failure(f"cell {cell}: '{name}'")
        if not set(m.groups()[2:]) <= COLOURS:
            raise Failure(f"cell {cell}: unknown colour in '{name}'")
        if description not in ("On its home cell", "Not on its home cell"):
            raise Failure(f"cell {cell}: description '{description}'")


def show(title, cells, panels):
    print(title)
    for name, description in cells[:5]:
        print(f"  {name} ({description})")
    for name, value in panels.items():
        print(f"  {name}: {value}")


def test(s):
    bus = SessionBus(s.env)
    try:
        s.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        os.environ.update({k: s.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                                  "XDG_RUNTIME_DIR")})
        import pyatspi  # connects to the bus named in the environment
        from gi.repository import GLib

        s.start(extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        wid = s.wait_window(TITLE)
        app = find_application(pyatspi, "Tintwork")
        table = board_table(pyatspi, app)
        before = read_tiles(table)
        check_tiles(before, {})
        if before[0][0] != "Tile 1, on cell 1: top navy, right navy, bottom sand, left violet":
            raise Failure(f"tile 1: '{before[0][0]}'")
        panels = read_panels(pyatspi, app)
        if panels["Moves"] != "0 times" or panels["Correct tiles"] != "1/25":
            raise Failure(f"status panels at the start: {panels}")
        show("before:", before, panels)

        renamed = []
        listener = lambda event: renamed.append(event.source.name)  # noqa: E731
        pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name")

        # Tile 1 to its home, cell 5, by typed numbers; tile 5 takes cell 1.
        s.focus(wid)
        s.keys("1", "Return", "5", "Return")
        deadline = time.time() + 10
        context = GLib.MainContext.default()
        while len(renamed) < 2 and time.time() < deadline:
            while context.iteration(False):
                pass
            time.sleep(0.05)
        pyatspi.Registry.deregisterEventListener(listener, "object:property-change:accessible-name")

        after = read_tiles(board_table(pyatspi, app))
        check_tiles(after, {1: 5, 5: 1})
        if after[4] != (before[0][0].replace("on cell 1", "on cell 5"), "On its home cell"):
            raise Failure(f"tile 1 after the exchange: {after[4]}")
        panels = read_panels(pyatspi, app)
        if panels["Moves"] != "1 times" or panels["Correct tiles"] != "2/25":
            raise Failure(f"status panels after the exchange: {panels}")
        show("after typing 1, Enter, 5, Enter:", after, panels)
        heard = sorted(name.split(":")[0] for name in renamed)
        if heard != ["Tile 1, on cell 5", "Tile 5, on cell 1"]:
            raise Failure(f"name changes heard: {renamed}")
        print("heard:", *renamed, sep="\n  ")

        s.exit_with_ctrl_x(wid)
    finally:
        bus.close()


if __name__ == "__main__":
    sys.exit(harness.run(test, sys.argv[1], "a11y"))
