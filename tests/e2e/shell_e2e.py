#!/usr/bin/env python3
"""The program's shell end to end: the splash comes first and hands over to the main
window after playing its two sounds in full; Alt+G A opens the about box, F1 the
help topics; without the splash's wave files the game still comes up."""
import os
import sys
import time
import wave

import harness
from harness import Failure

MAIN = "Tintwork - [Demo]"
SPLASH_SIZE = (252, 141)  # 3720 x 2055 twips and the dialog border


def visible_windows(s):
    out = s.xdotool("search", "--onlyvisible", "--pid", s.app.pid, check=False)
    return out.split() if out else []


def main_window(s):
    found = s.windows_named(MAIN)
    return found[0] if found else None


def wait_splash(s, timeout=15):
    """The splash: the program's first visible window, while no main window exists."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if main_window(s):
            raise Failure("the main window came up before any splash was seen")
        for wid in visible_windows(s):
            _, _, w, h = s.geometry(wid)
            if (w, h) == SPLASH_SIZE:
                return wid
        if s.app.poll() is not None:
            raise Failure(f"the program ended:\n{s.output()}")
        time.sleep(0.02)
    raise Failure("no splash screen appeared")


def unmapped(s, wid, timeout=5):
    deadline = time.time() + timeout
    while wid in visible_windows(s):
        if time.time() > deadline:
            return False
        time.sleep(0.05)
    return True


def wave_frames(path):
    with wave.open(path, "rb") as w:
        return w.readframes(w.getnframes())


def check_splash_sounds(s):
    """Both splash sounds were rendered whole, Drumroll before Chimes."""
    rendered = open(os.path.join(s.tmp, "audio.raw"), "rb").read()
    drumroll = wave_frames(os.path.join(s.build_dir, "Drumroll.wav"))
    chimes = wave_frames(os.path.join(s.build_dir, "Chimes.wav"))
    d = rendered.find(drumroll)
    if d < 0:
        raise Failure(f"Drumroll.wav was not played in full ({len(rendered)} bytes rendered)")
    c = rendered.find(chimes, d + len(drumroll))
    if c < 0:
        raise Failure("Chimes.wav was not played in full after Drumroll.wav")


def check_no_upload_code(s):
    """Until an upload starts, neither the transfer module nor libcurl is loaded."""
    with open(f"/proc/{s.app.pid}/maps") as maps:
        loaded = maps.read()
    for name in ("tintwork-transfer", "libcurl"):
        if name in loaded:
            raise Failure(f"{name} is loaded although nothing was uploaded")


def splash_and_windows(s):
    s.start()
    splash = wait_splash(s)
    s.screenshot("splash")
    wid = s.wait_window(MAIN)
    if not unmapped(s, splash):
        raise Failure("the splash screen stayed after the main window came up")
    check_no_upload_code(s)
    s.painted(wid)
    s.screenshot("main")
    # Closed at once: the player closes an idle device after a few quiet seconds,
    # and SDL's disk driver starts its file anew when the device opens again.
    s.exit_with_ctrl_x(wid)
    check_splash_sounds(s)


def about_and_help(s):
    s.start()
    wid = s.wait_window(MAIN)
    about = s.open_by_keys(wid, "About Tintwork", "alt+g", "a")
    s.painted(about)
    s.screenshot("about")
    s.close_with_escape(about, "About Tintwork", "about box")

    s.painted(s.open_by_keys(wid, "Tintwork Help Topics", "F1"))
    s.screenshot("help")
    s.exit_with_ctrl_x(wid)


def without_splash_sounds(s):
    s.start(s.program_copy(leave_out=("Drumroll.wav", "Chimes.wav")))
    wid = s.wait_window(MAIN)
    harness.wait_board(s, wid)
    s.screenshot("no-splash-sounds")
    s.exit_with_ctrl_x(wid)


def test(s):
    splash_and_windows(s)
    about_and_help(s)
    without_splash_sounds(s)


if __name__ == "__main__":
    sys.exit(harness.run(test, sys.argv[1], "shell"))
