#!/usr/bin/env python3
"""The real game end to end: the game scenario (game_scenario.py) played by mouse
and keys, closed, the saved game read back, a new start that shows the same
board; then a request to quit (SIGTERM) that saves like a close."""
import signal
import sys

import game_scenario
import harness
from harness import Failure


def test(s):
    s.start()
    wid = s.wait_window(game_scenario.TITLE)
    origin = harness.wait_board(s, wid)
    before = game_scenario.play(s, wid, origin)
    s.exit_with_ctrl_x(wid)
    game_scenario.check_saved(s)

    # The second start shows the same board.
    s.start()
    wid = s.wait_window(game_scenario.TITLE)
    origin = harness.wait_board(s, wid)
    game_scenario.check_resumed(s, wid, origin, before)
    # A request to quit (as at the end of a desktop session) saves like a close.
    s.focus(wid)
    s.keys("1", "0", "Return", "1", "1", "Return")
    s.input_handled(wid)
    s.app.send_signal(signal.SIGTERM)
    if s.wait_exit() != 0:
        raise Failure("SIGTERM did not end the program through its close")
    again = s.query(game_scenario.EDITION_KEY)
    if again["Moves"][2] != "3" or again["Puzzle10"][2] != "11" or again["Puzzle1"][2] != "25":
        raise Failure(f"the exchange before SIGTERM was not saved: {again}")


if __name__ == "__main__":
    sys.exit(harness.run(test, sys.argv[1], "game"))
