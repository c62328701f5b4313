#!/usr/bin/env python3
"""Every window at a scale factor of 2 on a 1280 x 1024 screen, under a window
manager: the splash, the main window, the about box, the help window (wider than
the screen at this scale, so reduced), the congratulation dialog and, in an
edition with the campaign, the entry form each open with their frame all on the
screen.

    scale_e2e.py BUILD_DIR CAMPAIGN_EDITION CAMPAIGN_PROGRAM
"""
import sys
import time

import harness
from harness import Failure

SCALED = {"QT_SCALE_FACTOR": "2"}
HELP = "Tintwork Help Topics"


def title(edition):
    return f"Tintwork - [{edition}]"


def edition_key(edition):
    return rf"HKLM\SOFTWARE\Tintwork\{edition}"


def wait_splash(s, main_title, timeout=15):
    """The program's first visible window, seen before the main window."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if s.windows_named(main_title):
            raise Failure("the main window came up before any splash was seen")
        found = s.xdotool("search", "--onlyvisible", "--pid", s.app.pid, check=False)
        if found:
            return found.split()[0]
        if s.app.poll() is not None:
            raise Failure(f"the program ended:\n{s.output()}")
        time.sleep(0.02)
    raise Failure("no splash screen appeared")


def check_window(s, wid, label, settle=True):
    """Checks that the window is on the screen, once it stands still (the splash
    does not stay long enough to wait for that), and takes its picture."""
    if settle:
        s.settle(wid)
    s.check_on_screen(wid, label)
    x, y, w, h = s.outer_geometry(wid)
    s.screenshot(label)
    print(f"{label}: {w}x{h} at {x},{y}")
    return w, h


def shell_windows(s):
    """Splash, main window, about box and help window of the Demo edition."""
    main_title = title("Demo")
    s.start(extra_env=SCALED)
    check_window(s, wait_splash(s, main_title), "splash", settle=False)
    wid = s.wait_window(main_title)
    check_window(s, wid, "main")
    # The frame of the built tiles, 305 x 300, in pixels of twice the size:
    # nothing the window manager is told may take from it.
    _, _, w, h = s.client_geometry(wid)
    if (w, h) != (610, 600):
        raise Failure(f"the main window is {w}x{h}, not 610x600")

    about = s.open_by_keys(wid, "About Tintwork", "alt+g", "a")
    check_window(s, about, "about")
    s.close_with_escape(about, "About Tintwork", "about box")

    help_window = s.open_by_keys(wid, HELP, "F1")
    width, _ = check_window(s, help_window, "help")
    if width < s.screen_size[0] - 40:
        raise Failure(f"the help window was reduced to {width} px, more than the screen asks")
    s.close_with_escape(help_window, HELP, "help window")
    s.exit_with_ctrl_x(wid)


def completed_picture(s, edition, program):
    """Starts the game one exchange from the solved picture and makes the
    exchange; returns the main window and the congratulation dialog."""
    main_title = title(edition)
    harness.one_exchange_from_solved(s, edition_key(edition))
    s.start(program, extra_env=SCALED)
    wid = s.wait_window(main_title)
    s.settle(wid)
    s.focus(wid)
    s.keys("3", "Return", "4", "Return")
    return wid, s.wait_window("Checking")


def first_run(s, edition, program):
    """Makes the edition's saved game."""
    s.start(program, extra_env=SCALED)
    s.exit_with_ctrl_x(s.wait_window(title(edition)), "the first run")


def demo_congratulation(s):
    wid, checking = completed_picture(s, "Demo", "tintwork")
    check_window(s, checking, "congratulation")
    s.exit_with_ctrl_x(wid)


def campaign_entry_form(s, edition, program):
    first_run(s, edition, program)
    wid, checking = completed_picture(s, edition, program)
    check_window(s, checking, f"congratulation-{edition}")
    s.focus(checking)
    s.keys("Return")  # Yes: join the campaign
    check_window(s, s.wait_window(f"Entry Form - {edition}"), "entry-form")
    s.exit_with_ctrl_x(wid)


def test(s, campaign_edition, campaign_program):
    s.start_window_manager()
    shell_windows(s)
    demo_congratulation(s)
    campaign_entry_form(s, campaign_edition, campaign_program)


if __name__ == "__main__":
    build, edition, program = sys.argv[1:4]
    sys.exit(harness.run(lambda s: test(s, edition, program), build, "scale"))
