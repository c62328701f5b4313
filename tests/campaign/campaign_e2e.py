#!/usr/bin/env python3
"""The campaign end to end, for a build of another edition than "Demo": the last
exchange by key presses completes the picture, Yes joins the campaign, the entry
form is filled in by mouse and keys, Submit writes the record file and uploads it
to a test FTP server, where the record is found.

    campaign_e2e.py BUILD_DIR EDITION
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import harness  # noqa: E402
from harness import Failure  # noqa: E402

# Home cell of tiles 1..25.
HOME = [5, 25, 4, 3, 17, 21, 11, 22, 16, 2, 8, 13, 6, 15, 12, 7, 10, 18, 24, 14, 9, 1, 20, 23, 19]
PASSWORD = "e2e-only-pw-3"


def px(twips):
    return (twips + 7) // 15


# Centres of the form's controls in its client area: frame origin plus the
# control's own place, from the form's design in twips.
PERSONAL = (px(240), px(1080))
STATISTICS = (px(240), px(3000))


def centre(frame, left, top, width, height):
    return frame[0] + px(left) + px(width) // 2, frame[1] + px(top) + px(height) // 2


FULL_NAME = centre(PERSONAL, 1560, 360, 2925, 285)
EMAIL = centre(PERSONAL, 1560, 840, 2925, 285)
COUNTRY = centre(PERSONAL, 1560, 1320, 2925, 285)
FEMALE = (STATISTICS[0] + px(2400) + 7, STATISTICS[1] + px(240) + 7)
AGE = centre(STATISTICS, 1440, 600, 3015, 315)
INCOME = centre(STATISTICS, 1440, 1080, 3015, 315)
OCCUPATION = centre(STATISTICS, 1440, 1560, 3015, 285)
SUBMIT = centre((0, 0), 2760, 5280, 1000, 405)


class FtpServer:
    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="tw-e2e-ftp-")
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "ftp_server.py"), "--home", self.home,
             "--password", PASSWORD], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("PORT "):
            raise Failure("the test FTP server did not start")
        self.port = int(line.split()[1])

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=5)
        shutil.rmtree(self.home, ignore_errors=True)


def program_folder(s, built_program, port):
    """A copy of the program whose campaign settings name the test server."""
    program = s.program_copy(built_program)
    with open(os.path.join(os.path.dirname(program), "campaign.ini"), "w") as ini:
        ini.write(f"[Server]\nHost=127.0.0.1\nPort={port}\nUser=tintwork\nPassword={PASSWORD}\n")
    return program


def run(s, edition, built_program, server):
    title = f"Tintwork - [{edition}]"
    key = rf"HKLM\SOFTWARE\Tintwork\{edition}"
    program = program_folder(s, built_program, server.port)

    # A first run makes the saved game; then all tiles but 1 and 2 go home.
    s.start(program)
    wid = s.wait_window(title)
    time.sleep(0.3)
    s.exit_with_ctrl_x(wid, "the first run")
    cells = list(HOME)
    cells[0], cells[1] = HOME[1], HOME[0]
    for tile, cell in enumerate(cells, start=1):
        if s.reg("add", key, f"Puzzle{tile}", "--data", str(cell)).returncode != 0:
            raise Failure(f"could not set Puzzle{tile}")

    # The last exchange by typed tile numbers brings the congratulation.
    s.start(program)
    wid = s.wait_window(title)
    time.sleep(0.3)
    s.focus(wid)
    s.keys("1", "Return", "2", "Return")
    box = s.wait_window("Checking")
    s.focus(box)
    s.screenshot("congratulation")
    s.keys("Return")  # Yes
    form = s.wait_window(f"Entry Form - {edition}")
    s.focus(form)
    time.sleep(0.3)
    fx, fy, _, _ = s.geometry(form)

    def click(point):
        s.click(fx + point[0], fy + point[1])

    s.type("Ann Lee")  # the focus starts in the full name
    click(EMAIL)
    s.type("ann@example.org")
    click(COUNTRY)
    s.type("Canada")
    click(FEMALE)
    click(AGE)
    s.keys("Down", "Down", "Return")  # the list opens on its first entry
    click(INCOME)
    s.keys("Return")
    click(OCCUPATION)
    s.type("Teacher")
    s.screenshot("entry-form-filled", form)
    click(SUBMIT)

    deadline = time.time() + 20
    uploaded = []
    while time.time() < deadline and not uploaded:
        uploaded = [f for f in os.listdir(server.home) if f.endswith(".csv")]
        time.sleep(0.1)
    time.sleep(0.5)
    s.screenshot("entry-form-uploaded", form)
    if not uploaded:
        raise Failure("no record arrived on the FTP server")
    if not s.window_gone("Tintwork", timeout=0.5):
        raise Failure("a message box came up during the upload")

    code = s.query(r"HKLM\SOFTWARE\Tintwork")["(Default)"][2]
    if uploaded != [f"{code}.csv"]:
        raise Failure(f"expected {code}.csv on the server, found {uploaded}")
    with open(os.path.join(os.path.dirname(program), "TWkForm.csv"), "rb") as f:
        record = f.read()
    with open(os.path.join(server.home, uploaded[0]), "rb") as f:
        if f.read() != record:
            raise Failure("the uploaded record differs from the record file")
    text = record.decode("utf-8")
    expected_start = f'{edition},{code},"'
    expected_end = (',25/25,FALSE,"Ann Lee","ann@example.org",Canada,Female,"26 to 40",'
                    '"US$1,000 or below","Teacher"\r\n')
    if not text.startswith(expected_start) or not text.endswith(expected_end) \
            or text.count("\r\n") != 1:
        raise Failure(f"unexpected record: {text!r}")
    print(f"record: {text.strip()}")

    s.exit_with_ctrl_x(wid)


def main():
    build_dir, edition = sys.argv[1], sys.argv[2]
    built_program = sys.argv[3] if len(sys.argv) > 3 else "tintwork"
    server = FtpServer()
    try:
        return harness.run(lambda s: run(s, edition, built_program, server), build_dir, "campaign")
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(main())
