"""The close under Wine, killed at points inside it: the saved game in the registry
is always one whole game, the old one or the new one.

The registry has no transactions: the close's commit writes the whole new game as
one value first, then the values, then removes that value; a start (or any read)
that finds it finishes the commit. The test program (tintwork-test-hooks.exe)
announces each value of the save and each write of the commit on standard error
and waits TINTWORK_SAVE_STALL_MS after it, so that a kill lands at a known point.
Run by wine_e2e.py on its session.
"""
import os
import re
import shutil
import time

from harness import Failure
from save_e2e import after_exchanges, saved_game, which_game

MAIN = "Tintwork - [Demo]"
PROGRAM = "tintwork-test-hooks.exe"
STALL_MS = 25
# Beside the game's own key, in the key above it: the commit's record while it runs.
UNFINISHED = (r"HKCU\SOFTWARE", "Tintwork (unfinished write)")
LAST = "last"


def wait_for_step(app, what, step, timeout=120):
    """Reads the program's lines up to "what: step of N" ("what: step written" for
    the save); gives N (0 for the save). LAST stands for the commit's last step."""
    pattern = re.compile(rf"{what}: (\d+) (?:of (\d+)|written)")
    deadline = time.time() + timeout
    while time.time() < deadline:
        line = app.stdout.readline().decode(errors="replace")
        if not line:
            raise Failure(f"the program ended before its {what} reached step {step}")
        m = pattern.fullmatch(line.strip())
        if not m:
            continue
        done, of = int(m.group(1)), int(m.group(2) or 0)
        if done == (of if step == LAST else step):
            return of
    raise Failure(f"no {what} step {step} within {timeout} s")


def unfinished_write(s):
    key, name = UNFINISHED
    return s.wine("reg", "query", key, "/v", name, check=False).returncode == 0


def close_kill_test(s):
    shutil.copy2(os.path.join(s.build_dir, PROGRAM), s.app_dir)
    stall = {"TINTWORK_SAVE_STALL_MS": str(STALL_MS)}
    s.start(PROGRAM)
    s.exit_with_ctrl_x(s.wait_window(MAIN), "the first start of the test program")
    game = saved_game(s)
    # (what the kill follows, its step): in the save, before the commit, the old game
    # must stay; inside the commit and after it, the new game must come whole.
    points = [("save", 5), ("save", 27), ("commit", 1), ("commit", 2), ("commit", 3),
              ("commit", LAST)]
    outcomes = {"old": 0, "new": 0}
    finished = 0
    for n, (what, step) in enumerate(points):
        pairs = [(n % 12 * 2 + 1, n % 12 * 2 + 2)]
        new = after_exchanges(game, pairs)
        app = s.start(PROGRAM, stall)
        wid = s.wait_window(MAIN)
        s.settle(wid)
        s.focus(wid)
        for a, b in pairs:
            s.keys(*str(a), "Return", *str(b), "Return", delay=20)
        s.keys("ctrl+x")
        if what == "commit":
            wait_for_step(app, "save", 27)
        steps = wait_for_step(app, what, step)
        app.kill()
        app.wait()
        if unfinished_write(s):
            finished += 1
        elif what == "commit" and step != LAST and step < steps:
            raise Failure(f"killed after step {step} of {steps} of the commit, the registry "
                          "holds no record of the unfinished write")
        found = saved_game(s)  # a read, which finishes an unfinished commit first
        if unfinished_write(s):
            raise Failure("the record of the unfinished write is still there after a read")
        outcome = which_game(found, game, new)
        expected = "old" if what == "save" else "new"
        if outcome != expected:
            raise Failure(f"killed after {what} step {step}: the {outcome} game, not the "
                          f"{expected} one")
        outcomes[outcome] += 1
        game = found
    if not finished:
        raise Failure("no kill landed inside the commit")
    print(f"close kill test: {len(points)} kills, {len(points)} registries whole "
          f"({outcomes['old']} old game, {outcomes['new']} new game, "
          f"{finished} unfinished commits finished by the next read)")
