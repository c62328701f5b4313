#!/usr/bin/env python3
"""The sound switch end to end: switched off in the Game menu it is stored as
"FALSE" at once, the board's and the close's sounds stay silent, and a restart
reads it back off; switched on again, the sounds play. The splash's own two
sounds are left out of the program's folder, so that what SDL's disk driver
renders is the switch's doing."""
import os
import sys
import time
import wave

import harness
from harness import Failure

TITLE = "Tintwork - [Demo]"
EDITION_KEY = r"HKLM\SOFTWARE\Tintwork\Demo"


def wave_frames(s, name):
    with wave.open(os.path.join(s.build_dir, name), "rb") as w:
        return w.readframes(w.getnframes())


def rendered(s):
    path = os.path.join(s.tmp, "audio.raw")
    return open(path, "rb").read() if os.path.exists(path) else b""


def stored(s, name):
    return s.query(EDITION_KEY)[name][2]


def wait_stored(s, name, text, timeout=15):
    deadline = time.time() + timeout
    while stored(s, name) != text:
        if time.time() > deadline:
            raise Failure(f"{name} did not become {text!r}: {stored(s, name)!r}")
        time.sleep(0.1)


def exchange_two_tiles(s, wid):
    """Tiles 1 and 2 by their numbers: two clicks' worth of "Start.wav"."""
    s.focus(wid)
    s.keys("1", "Return", "2", "Return")


def switch_sound(s, wid):
    s.focus(wid)
    s.keys("alt+g", "s")


def test(s):
    program = s.program_copy(leave_out=("Drumroll.wav", "Chimes.wav"))
    start, tada = wave_frames(s, "Start.wav"), wave_frames(s, "Tada.wav")

    # Switched off: stored at once, and neither the exchange nor the close sounds.
    s.start(program)
    wid = s.wait_window(TITLE)
    if stored(s, "SoundEffect") != "TRUE":
        raise Failure("a first run should store the sound switch on")
    switch_sound(s, wid)
    wait_stored(s, "SoundEffect", "FALSE")
    exchange_two_tiles(s, wid)
    s.exit_with_ctrl_x(wid, "the first start")
    if stored(s, "Moves") != "1":
        raise Failure(f"the exchange was not made: Moves={stored(s, 'Moves')}")
    if start in rendered(s) or tada in rendered(s):
        raise Failure("a sound played while the switch was off")

    # A restart reads "FALSE": still silent.
    s.start(program)
    wid = s.wait_window(TITLE)
    exchange_two_tiles(s, wid)
    s.exit_with_ctrl_x(wid, "the second start")
    if stored(s, "Moves") != "2" or stored(s, "SoundEffect") != "FALSE":
        raise Failure(f"after the second start: {s.query(EDITION_KEY)}")
    if start in rendered(s) or tada in rendered(s):
        raise Failure("the stored switch \"FALSE\" was not read back: a sound played")

    # Switched on again: the close's "Tada.wav" plays whole.
    s.start(program)
    wid = s.wait_window(TITLE)
    switch_sound(s, wid)
    wait_stored(s, "SoundEffect", "TRUE")
    s.exit_with_ctrl_x(wid, "the third start")
    if tada not in rendered(s):
        raise Failure("with the switch on again, the close did not play Tada.wav")


if __name__ == "__main__":
    sys.exit(harness.run(test, sys.argv[1], "sound"))
