#!/usr/bin/env python3
"""The saved game in bad weather, with the real program: killed while it saves, two
copies closing at once, a full disk, a signal while the start waits on the store.

The game's test program (tintwork-test-hooks) announces each value its save has
written on standard error and waits TINTWORK_SAVE_STALL_MS after it, so a kill can
land at a known point inside the save. After every run the store must hold one
whole game: the old one or the new one, never a mix.
"""
import contextlib
import os
import re
import signal
import subprocess
import sys
import time

import harness
from harness import Failure

TITLE = "Tintwork - [Demo]"
EDITION_KEY = r"HKLM\SOFTWARE\Tintwork\Demo"
STALL_MS = 25
# A private mount namespace, where a small tmpfs can be mounted: as root directly
# (as CI runs), otherwise inside a user namespace of its own.
PRIVATE_MOUNTS = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-Urm"]
GAME_NAMES = [f"Puzzle{i}" for i in range(1, 26)] + ["Moves", "Duration"]


def saved_game(s):
    values = s.query(EDITION_KEY)
    return {name: values[name][2] for name in GAME_NAMES}


def after_exchanges(game, pairs):
    """The game as the program holds it after these exchanges (Duration aside)."""
    new = dict(game)
    for a, b in pairs:
        new[f"Puzzle{a}"], new[f"Puzzle{b}"] = new[f"Puzzle{b}"], new[f"Puzzle{a}"]
    new["Moves"] = str(int(game["Moves"]) + len(pairs))
    return new


def which_game(found, old, new):
    """'old' or 'new' when found is one of them whole, else a Failure naming the mix."""
    def same_board(game):
        return all(found[n] == game[n] for n in GAME_NAMES if n != "Duration")
    if same_board(old) and found["Duration"] == old["Duration"]:
        return "old"
    if same_board(new) and int(found["Duration"]) >= int(old["Duration"]):
        return "new"
    mixed = sorted(n for n in GAME_NAMES if found[n] != old[n] and found[n] != new[n])
    raise Failure(f"the store holds a mix of games (values of neither: {mixed}):\n"
                  f"found {found}\nold   {old}\nnew   {new}")


def exchange_by_keys(s, wid, pairs):
    s.focus(wid)
    for a, b in pairs:
        s.keys(*str(a), "Return", *str(b), "Return", delay=20)


def start_and_play(s, program, pairs, extra_env=None):
    """Starts the program and plays `pairs`; returns once the program has handled them."""
    app = s.start(program, extra_env)
    wid = s.wait_window(TITLE)
    s.settle(wid)
    exchange_by_keys(s, wid, pairs)
    s.input_handled(wid)
    return app


def wait_for_line(app, wanted, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        line = app.stdout.readline().decode(errors="replace")
        if not line:
            raise Failure(f"the program ended before printing '{wanted}'")
        if line.strip() == wanted:
            return
    raise Failure(f"no '{wanted}' within {timeout} s")


def kill_test(s):
    """SIGKILL at many points of the save: after k values, and at spread delays
    around the commit."""
    # Without its wave files the program starts and closes without waiting for
    # sounds (a missing sound is skipped), so many starts take seconds.
    program = s.program_copy("tintwork-test-hooks",
                             leave_out=("Drumroll.wav", "Chimes.wav", "Tada.wav", "Start.wav"))
    s.start(program)
    s.exit_with_ctrl_x(s.wait_window(TITLE), "the first start")
    game = saved_game(s)
    # (values written before the kill, extra ms after that value's announcement)
    points = ([(k, 0) for k in (1, 5, 10, 14, 20, 27)] +
              [(27, STALL_MS + ms) for ms in (0, 2, 5, 10, 15, 30, 60, 1000)])
    outcomes = {"old": 0, "new": 0}
    for n, (written, extra_ms) in enumerate(points):
        # Tiles 1..24, a different pair every run, so every new game differs from the old.
        pairs = [(n % 12 * 2 + 1, n % 12 * 2 + 2)]
        new = after_exchanges(game, pairs)
        app = start_and_play(s, program, pairs, {"TINTWORK_SAVE_STALL_MS": str(STALL_MS)})
        app.send_signal(signal.SIGTERM)
        wait_for_line(app, f"save: {written} written")
        # Not a wait for the program: the kill is meant to land this long after the
        # announcement, at spread points in and after the commit.
        time.sleep(extra_ms / 1000)
        app.kill()
        app.wait()
        found = saved_game(s)
        outcome = which_game(found, game, new)
        outcomes[outcome] += 1
        game = found
    if outcomes["old"] < 3:
        raise Failure(f"the kills did not land inside the save: {outcomes}")
    # The last kill came after the save: the new game is there whole.
    if outcome != "new":
        raise Failure("a kill well after the save lost the game")
    print(f"kill test: {len(points)} kills, {len(points)} stores whole "
          f"({outcomes['old']} old game, {outcomes['new']} new game)")
    return program


def two_copies_test(s, program):
    """Two copies on one store close at the same moment: one whole game survives."""
    old = saved_game(s)
    env = dict(s.env, TINTWORK_SAVE_STALL_MS="10")
    exe = program
    apps, wids = [], []
    for _ in range(2):
        apps.append(subprocess.Popen([exe], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT))
        deadline = time.time() + 15
        while True:
            found = s.windows_named("Tintwork - [Demo]")
            fresh = [w for w in found if w not in wids]
            if fresh:
                wids.append(fresh[0])
                break
            if time.time() > deadline:
                raise Failure("a copy's window did not appear")
            time.sleep(0.05)
    # The second copy's window covers the first: waits that look at pixels would
    # never see the first copy's board, so these wait for each window's settled
    # size and for the about box that each copy opens only after handling its keys.
    for wid in wids:
        s.settle(wid)
    plays = [[(1, 2)], [(3, 4), (5, 6)]]
    for app, wid, pairs in zip(apps, wids, plays):
        # The harness's waits watch its program for an early end: this copy, not the
        # last one the kill test ended.
        s.app = app
        exchange_by_keys(s, wid, pairs)
        s.input_handled(wid)
    for app in apps:
        app.send_signal(signal.SIGTERM)
    for app in apps:
        if app.wait(timeout=20) != 0:
            raise Failure("a copy did not end cleanly")
    found = saved_game(s)
    games = [after_exchanges(old, pairs) for pairs in plays]
    if not any(which_game_or_none(found, old, g) == "new" for g in games):
        raise Failure(f"after two closes the store holds neither copy's game whole: {found}")
    print("two copies: one whole game survives")


def which_game_or_none(found, old, new):
    try:
        return which_game(found, old, new)
    except Failure:
        return None


def start_on_small_disk(s, name):
    """Starts the game with its store on a small tmpfs of its own, in a private mount
    namespace, and waits until it is ready for keys and done with the start's writes.
    Gives the shell running it, the game's window, the mount as this test sees it
    (through the shell's /proc/<pid>/root) and the folder that gets a copy of the
    store's folder once the program has ended."""
    mount = os.path.join(s.tmp, name)
    out = os.path.join(s.tmp, name + "-after")
    os.makedirs(mount)
    os.makedirs(out)
    script = ('mount -t tmpfs -o size=256k tmpfs "$1" || exit 77; '
              'XDG_DATA_HOME="$1" "$2"; echo "exit=$?"; cp -r "$1/tintwork" "$3/"')
    shell = subprocess.Popen([*PRIVATE_MOUNTS, "sh", "-c", script, "sh", mount,
                              os.path.join(s.build_dir, "tintwork"), out],
                             env=s.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    s.app = shell
    wid = s.wait_window(TITLE)
    s.input_handled(wid)
    return shell, wid, f"/proc/{shell.pid}/root{mount}", out


def full_disk_test(s):
    """The store on a small file system that fills up while the game runs: the close
    tells the player, the program ends, and the store is the last good one."""
    probe = subprocess.run([*PRIVATE_MOUNTS, "sh", "-c", 'mount -t tmpfs tmpfs "$1"', "sh",
                            s.tmp], capture_output=True)
    if probe.returncode != 0:
        # test_hive_health covers a failed write with an injected fault; the real
        # full disk is tried here and nowhere else, so its absence fails the run.
        raise Failure("full disk: no tmpfs can be mounted here "
                      f"({' '.join(PRIVATE_MOUNTS)}: "
                      f"{probe.stderr.decode(errors='replace').strip()})")
    shell, wid, inside, out = start_on_small_disk(s, "small")
    with open(os.path.join(inside, "tintwork", "hive.sqlite3"), "rb") as f:
        last_good = f.read()
    fill_disk(inside)
    exchange_by_keys(s, wid, [(1, 2), (3, 4)])
    s.focus(wid)
    s.keys("ctrl+x")
    box = s.wait_window("Tintwork")
    s.screenshot("save-failed")
    s.focus(box)
    s.keys("Return")
    output = shell.communicate(timeout=20)[0].decode(errors="replace")
    if "exit=0" not in output:
        raise Failure(f"the program did not end cleanly after the message:\n{output}")
    with open(os.path.join(out, "tintwork", "hive.sqlite3"), "rb") as f:
        if f.read() != last_good:
            raise Failure("the store changed although the save failed")
    print("full disk: the message came, the store is the last good one")


def wait_other_window(s, title, other, timeout=30):
    """A mapped window titled `title` other than the window `other`."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = s.windows_named(title)
        fresh = [w for w in found if w != other]
        if fresh:
            return fresh[0]
        time.sleep(0.05)
    s.screenshot("missing-window")
    raise Failure(f"no second window '{title}' within {timeout} s")


def fill_disk(inside):
    """Fills the file system of `inside` up; returns the filler's path."""
    path = os.path.join(inside, "filler")
    filler = os.open(path, os.O_WRONLY | os.O_CREAT, 0o600)
    try:
        while os.write(filler, b"\0" * 4096) > 0:
            pass
    except OSError:
        pass
    finally:
        os.close(filler)
    return path


def store_values(s, data_home):
    """{name: text} of the edition key of the store below data_home."""
    r = subprocess.run([os.path.join(s.build_dir, "tintwork-reg"), "query", EDITION_KEY],
                       env=dict(s.env, XDG_DATA_HOME=data_home), capture_output=True, text=True,
                       timeout=30)
    if r.returncode != 0:
        raise Failure(f"tintwork-reg query: {r.stderr}")
    return {p[0]: (p[3] if len(p) > 3 else "") for p in
            (line.split("\t") for line in r.stdout.splitlines()) if len(p) >= 3}


def full_disk_during_play_test(s):
    """The disk is full when "Complete the game" writes "CompleteHelp": the player is
    told once (not again for the sound switch), and with space back the close saves
    the completed game with "CompleteHelp" = "TRUE" and the new sound switch."""
    shell, wid, inside, out = start_on_small_disk(s, "small2")
    filler = fill_disk(inside)
    s.focus(wid)
    s.keys("alt+g", "c")
    question = s.wait_window("Tintwork")  # Yes is the default
    s.focus(question)
    s.keys("Return")
    told = wait_other_window(s, "Tintwork", question)  # the write failed
    s.screenshot("flag-write-failed")
    s.focus(told)
    s.keys("Return")
    s.focus(s.wait_window("Complete the game"))
    s.keys("Return")
    if not s.window_gone("Complete the game"):
        raise Failure("the \"Done\" box did not close")
    s.focus(wid)
    s.keys("alt+g", "s")  # the sound switch: off, and its write fails too
    # A box telling of the second failure would stand in the way of the about box
    # asked for after the switch (and still be there once the about box has gone).
    try:
        s.input_handled(wid)
    except Failure as e:
        raise Failure(f"a second failed write was told again ({e})") from e
    if not s.window_gone("Tintwork"):
        raise Failure("a second failed write was told again")
    os.remove(filler)
    s.focus(wid)
    s.keys("ctrl+x")
    output = shell.communicate(timeout=20)[0].decode(errors="replace")
    if "exit=0" not in output:
        raise Failure(f"the program did not end cleanly:\n{output}")
    values = store_values(s, out)
    home = [5, 25, 4, 3, 17, 21, 11, 22, 16, 2, 8, 13, 6, 15, 12, 7, 10, 18, 24, 14, 9, 1, 20,
            23, 19]
    cells = [int(values[f"Puzzle{i}"]) for i in range(1, 26)]
    if cells != home or values["CompleteHelp"] != "TRUE" or values["SoundEffect"] != "FALSE":
        raise Failure(f"the close did not save the completed game with its flags: {values}")
    print("full disk during play: told once; the close saved 25 tiles home, CompleteHelp TRUE")


def deleted_store_test(s, program):
    """The store file is deleted while the game runs: the close makes it anew, with
    a new installation code, and saves the whole game in it."""
    old_code = s.query(r"HKLM\SOFTWARE\Tintwork")["(Default)"][2]
    old = saved_game(s)
    pairs = [(3, 4), (5, 6)]
    s.start(program)
    wid = s.wait_window(TITLE)
    s.settle(wid)
    exchange_by_keys(s, wid, pairs)
    s.input_handled(wid)
    store = os.path.join(s.data_home, "tintwork", "hive.sqlite3")
    os.remove(store)
    s.exit_with_ctrl_x(wid, "the close after the store was deleted")
    found = saved_game(s)
    if which_game_or_none(found, old, after_exchanges(old, pairs)) != "new":
        raise Failure(f"the close did not save the game into a new store: {found}")
    code = s.query(r"HKLM\SOFTWARE\Tintwork")["(Default)"][2]
    values = s.query(EDITION_KEY)
    missing = [n for n in ("CompleteHelp", "SoundEffect", "StartingDate", "Correct")
               if n not in values]
    if not re.fullmatch(r"\d{3}-\d{3}-\d{3}-\d{3}", code) or missing:
        raise Failure(f"the new store is not whole: code {code!r}, missing {missing}")
    print(f"deleted store: made anew by the close (code {old_code} -> {code}), game saved")


@contextlib.contextmanager
def lock_held(s, store):
    """Another program holds the store's exclusive lock while the block runs; the
    block gets the file's bytes as they were when the lock was taken."""
    holder = subprocess.Popen([os.path.join(s.build_dir, "tests", "tw_store_probe"), "hold-lock",
                               store, "exclusive"], stdout=subprocess.PIPE, text=True)
    try:
        if holder.stdout.readline().strip() != "locked":
            raise Failure("the second process did not take the store's lock")
        with open(store, "rb") as f:
            before = f.read()
        yield before
    finally:
        holder.kill()
        holder.wait()


def locked_store_test(s, program):
    """Another program holds the store's exclusive lock: after the busy timeout the
    saved game is shown with a notice, and the close leaves the file as it was."""
    old = saved_game(s)
    store = os.path.join(s.data_home, "tintwork", "hive.sqlite3")
    with lock_held(s, store) as before:
        s.start(program)
        notice = s.wait_window("Tintwork", timeout=30)
        s.screenshot("store-locked")
        s.focus(notice)
        s.keys("Return")
        wid = s.wait_window(TITLE)
        s.settle(wid)
        exchange_by_keys(s, wid, [(7, 8)])
        s.exit_with_ctrl_x(wid, "the game on a locked store")
        with open(store, "rb") as f:
            if f.read() != before:
                raise Failure("the locked store was changed")
    if saved_game(s) != old:
        raise Failure("the saved game changed although the store was locked")
    print("locked store: the notice came, the saved game was shown, the file was kept")


def holds_open(pid, path):
    """True when the process has the file open."""
    folder = f"/proc/{pid}/fd"
    try:
        return any(os.path.realpath(os.path.join(folder, fd)) == path for fd in os.listdir(folder))
    except OSError:
        return False


def signal_during_start_test(s, program):
    """SIGTERM ends a start that is held up: while the store check waits on another
    program's lock, and while the notice about it waits for the player. Nothing of
    the start could save anything yet, so the program ends at once, by the signal."""
    store = os.path.realpath(os.path.join(s.data_home, "tintwork", "hive.sqlite3"))
    with lock_held(s, store) as before:
        for point in ("store check", "notice"):
            app = s.start(program)
            if point == "store check":
                harness.wait_for(lambda: holds_open(app.pid, store), "the store check")
            else:
                s.wait_window("Tintwork", timeout=30)
            app.send_signal(signal.SIGTERM)
            status = s.wait_exit(timeout=30)
            if status != -signal.SIGTERM:
                raise Failure(f"SIGTERM during the {point}: the program ended with {status}")
            print(f"SIGTERM during the start's {point}: the program ended by the signal")
        with open(store, "rb") as f:
            if f.read() != before:
                raise Failure("a start ended by a signal changed the store")


def test(s):
    program = kill_test(s)
    two_copies_test(s, program)
    deleted_store_test(s, program)
    locked_store_test(s, program)
    signal_during_start_test(s, program)
    full_disk_test(s)
    full_disk_during_play_test(s)


if __name__ == "__main__":
    sys.exit(harness.run(test, sys.argv[1], "save"))
