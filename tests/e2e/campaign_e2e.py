#!/usr/bin/env python3
"""The campaign end to end, for a build of another edition than "Demo": the last
exchange by key presses completes the picture, Yes joins the campaign, the entry
form is filled in by mouse and keys, Submit writes the record file into the
player's data folder and uploads it over TLS to a test FTP server, where the
record is found. Then, each from a fresh start:
- a server that offers no TLS gets neither the password nor the record, and the
  player gets a message box;
- a refused login shows the real message box; Enter closes it and Alt+B sends
  the record again, which arrives;
- Ctrl+X, and SIGTERM, while a silent server holds the upload end the program
  long before the server's hold would, with the game saved (how long they took
  is printed); a second SIGTERM ends a close that is held up;
- an installed build (cmake --install into a scratch prefix, its program folder
  read-only) completes an upload.

    campaign_e2e.py BUILD_DIR EDITION [PROGRAM]
"""
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import wave

import harness
from harness import Failure

# The test FTP server, which the campaign's QtTest programs start too.
FTP_SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign",
                          "ftp_server.py")

# Home cell of tiles 1..25.
HOME = [5, 25, 4, 3, 17, 21, 11, 22, 16, 2, 8, 13, 6, 15, 12, 7, 10, 18, 24, 14, 9, 1, 20, 23, 19]
PASSWORD = "e2e-only-pw-3"
# A silent server's hold on the upload: far longer than the test waits for the
# program to end or answer, so an end seen in that wait is the quit's doing.
SILENCE_S = 600
ENDS_WITHIN_S = 60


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
    """The test FTP server; its pyftpdlib modes require TLS, with a certificate in
    `tls_dir` (made there by the first server) that the game trusts as its CAFile,
    unless tls_dir is None: then it speaks plain FTP."""

    def __init__(self, tls_dir, mode="ftp"):
        self.home = tempfile.mkdtemp(prefix="tw-e2e-ftp-")
        # Outside the home, where the records are looked for.
        self.log = tempfile.NamedTemporaryFile(prefix="tw-e2e-ftp-commands-", delete=False).name
        tls = ["--tls-dir", tls_dir] if tls_dir else []
        self.ca_file = os.path.join(tls_dir, "cert.pem") if tls_dir else None
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", FTP_SERVER, "--mode", mode, "--home",
             self.home, "--password", PASSWORD, "--commands", self.log, *tls],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("PORT "):
            raise Failure("the test FTP server did not start")
        self.port = int(line.split()[1])

    def wait_phase(self, name, timeout=30):
        """Waits until the server says that the client has reached its wait."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            line = self.proc.stdout.readline()
            if not line:
                break
            if line.strip() == f"PHASE {name}":
                return
        raise Failure(f"the client did not reach the server's '{name}' wait")

    def records(self):
        return [f for f in os.listdir(self.home) if f.endswith(".csv")]

    def wait_record(self, timeout=60):
        try:
            return harness.wait_for(self.records, "the record on the server", timeout, 0.1)
        except Failure:
            return []

    def commands(self):
        """The command lines received so far."""
        with open(self.log, "rb") as log:
            return [line.strip() for line in log]

    def goodbyes(self):
        """How many times a client has said QUIT so far."""
        return sum(1 for line in self.commands() if line.upper() == b"QUIT")

    def wait_goodbye(self, after):
        """Waits for a QUIT beyond the first `after`: the client's upload has ended
        and its connection is closed (as the program does once the upload is over)."""
        harness.wait_for(lambda: self.goodbyes() > after, "the client to say QUIT", 60, 0.1)

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=5)
        shutil.rmtree(self.home, ignore_errors=True)
        os.remove(self.log)


def write_settings(folder, port, password=PASSWORD, more=""):
    with open(os.path.join(folder, "campaign.ini"), "w") as ini:
        ini.write(f"[Server]\nHost=127.0.0.1\nPort={port}\nUser=tintwork\nPassword={password}\n"
                  + more)


def write_server_settings(folder, server, password=PASSWORD, more=""):
    """The game's campaign.ini for this test server, whose certificate it trusts."""
    if server.ca_file:
        more += f"CAFile={server.ca_file}\n"
    write_settings(folder, server.port, password, more)


def record_path(s):
    return os.path.join(s.data_home, "tintwork", "TWkForm.csv")


class Campaign:
    """One edition's game in one session: brings up its entry form and fills it."""

    def __init__(self, s, edition, program):
        self.s = s
        self.edition = edition
        self.program = program
        self.title = f"Tintwork - [{edition}]"
        self.key = rf"HKLM\SOFTWARE\Tintwork\{edition}"
        self.wid = None

    def first_run(self):
        self.s.start(self.program)
        self.wid = self.s.wait_window(self.title)
        self.s.settle(self.wid)
        self.s.exit_with_ctrl_x(self.wid, "the first run")

    def puzzle(self):
        values = self.s.query(self.key)
        return [int(values[f"Puzzle{tile}"][2]) for tile in range(1, 26)]

    def open_entry_form(self):
        """All tiles but 1 and 2 home; the last exchange by typed tile numbers
        brings the congratulation, whose Yes opens the entry form."""
        s = self.s
        cells = list(HOME)
        cells[0], cells[1] = HOME[1], HOME[0]
        for tile, cell in enumerate(cells, start=1):
            if s.reg("add", self.key, f"Puzzle{tile}", "--data", str(cell)).returncode != 0:
                raise Failure(f"could not set Puzzle{tile}")
        s.start(self.program)
        self.wid = s.wait_window(self.title)
        s.settle(self.wid)
        s.focus(self.wid)
        s.keys("1", "Return", "2", "Return")
        box = s.wait_window("Checking")
        s.focus(box)
        s.screenshot("congratulation")
        s.keys("Return")  # Yes
        form = s.wait_window(f"Entry Form - {self.edition}")
        s.settle(form)
        s.painted(form)  # shown, with the focus in its first field
        s.focus(form)
        return form

    def fill(self, form):
        s = self.s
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
        return lambda: click(SUBMIT)


def check_record(s, edition, server, program_folder):
    uploaded = server.records()
    code = s.query(r"HKLM\SOFTWARE\Tintwork")["(Default)"][2]
    if uploaded != [f"{code}.csv"]:
        raise Failure(f"expected {code}.csv on the server, found {uploaded}")
    if os.path.exists(os.path.join(program_folder, "TWkForm.csv")):
        raise Failure("the record was written into the program's folder")
    with open(record_path(s), "rb") as f:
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


def no_box_after_upload(s, game, server, goodbyes, what):
    """After the upload has ended (the client said QUIT), no message box came up:
    one would stand in the way of the about box asked for next, or still be there."""
    server.wait_goodbye(goodbyes)
    try:
        s.input_handled(game.wid)
    except Failure as e:
        raise Failure(f"a message box came up {what} ({e})") from e
    if not s.window_gone("Tintwork"):
        raise Failure(f"a message box came up {what}")


def upload(s, game, server):
    """The whole road: completion, Yes, the form by mouse and keys, Submit."""
    submit = game.fill(game.open_entry_form())
    goodbyes = server.goodbyes()
    submit()
    if not server.wait_record():
        raise Failure("no record arrived on the FTP server")
    no_box_after_upload(s, game, server, goodbyes, "during the upload")
    s.screenshot("entry-form-uploaded")
    check_record(s, game.edition, server, os.path.dirname(game.program))
    s.exit_with_ctrl_x(game.wid)


def retry_after_refused_login(s, game, server):
    folder = os.path.dirname(game.program)
    write_server_settings(folder, server, password="not-the-password")
    form = game.open_entry_form()
    game.fill(form)
    s.keys("alt+b")
    box = s.wait_window("Tintwork")  # the real message box, in the program's title
    s.screenshot("refused-login")
    write_server_settings(folder, server)  # read again by the next upload
    s.keys("Return")
    if not s.window_gone("Tintwork"):
        raise Failure(f"Enter did not close the message box {box}")
    s.focus(form)  # as a window manager gives the focus back; Xvfb has none
    goodbyes = server.goodbyes()
    s.keys("alt+b")  # Submit is still enabled and no "b" goes into a field
    if not server.wait_record():
        s.screenshot("retry")
        raise Failure("the record sent again did not arrive")
    no_box_after_upload(s, game, server, goodbyes, "after the retry")
    check_record(s, game.edition, server, folder)
    s.exit_with_ctrl_x(game.wid)


def server_without_tls(s, game, impostor):
    """A server that offers no TLS, as an impostor on the player's network would
    be: the program leaves before the login and tells the player in a box (whose
    text test_upload checks; the screenshot shows it)."""
    folder = os.path.dirname(game.program)
    write_server_settings(folder, impostor)
    submit = game.fill(game.open_entry_form())
    submit()
    box = s.wait_window("Tintwork")
    s.screenshot("server-without-tls")
    s.focus(box)
    s.keys("Return")
    if not s.window_gone("Tintwork"):
        raise Failure(f"Enter did not close the message box {box}")
    received = impostor.commands()
    print(f"a server without TLS received: {received}")
    if not received or any(line.split()[0].upper() not in (b"AUTH", b"QUIT")
                           for line in received if line):
        raise Failure(f"a server without TLS received more than the TLS probe: {received}")
    if impostor.records():
        raise Failure("a server without TLS received the record")
    s.exit_with_ctrl_x(game.wid)


def quit_during_upload(s, game, silent, how):
    """A silent server holds the upload; the quit must still end the program, long
    before the server's silence would end the upload (a time-out of 600 s)."""
    write_server_settings(os.path.dirname(game.program), silent,
                   more=f"ResponseTimeout={SILENCE_S}\n")
    submit = game.fill(game.open_entry_form())
    submit()
    silent.wait_phase("held")  # connected and waiting for the server's answer
    if game.s.app.poll() is not None:
        raise Failure("the program ended before the quit")
    started = time.time()
    if how == "ctrl+x":
        s.focus(game.wid)
        s.keys("ctrl+x")
    else:
        s.app.send_signal(signal.SIGTERM)
    status = s.wait_exit(timeout=ENDS_WITHIN_S)
    took = time.time() - started
    print(f"{how} during an upload: the program ended after {took:.2f} s (status {status})")
    if status != 0:
        raise Failure(f"{how} during an upload: the program ended with status {status}")
    if game.puzzle() != HOME:
        raise Failure(f"{how} during an upload: the completed game was not saved")


def stuck_phase(s, game, server, phase):
    """libcurl waits by itself (in the TLS handshake after AUTH, or for the reply to
    the stored file): Esc hides the form and the board answers a key at once; SIGTERM
    ends the program with the game saved. The server would keep it waiting for the
    whole time-out of 600 s."""
    write_server_settings(os.path.dirname(game.program), server,
                   more=f"ConnectTimeout={SILENCE_S}\nResponseTimeout={SILENCE_S}\n")
    form = game.fill(game.open_entry_form())
    form()
    server.wait_phase(phase)
    s.keys("Escape")
    if not s.window_gone(f"Entry Form - {game.edition}"):
        raise Failure(f"{phase}: Esc did not hide the entry form")
    s.focus(game.wid)
    started = time.time()
    s.keys("9", "9")  # tile 99 does not exist: the board answers with a box
    box = s.wait_window("Tintwork", timeout=ENDS_WITHIN_S)
    answered = time.time() - started
    s.focus(box)
    s.keys("Return")
    if not s.window_gone("Tintwork"):
        raise Failure(f"{phase}: the box did not close")
    started = time.time()
    s.app.send_signal(signal.SIGTERM)
    status = s.wait_exit(timeout=ENDS_WITHIN_S)
    ended = time.time() - started
    print(f"stuck in the {phase} wait: the board answered a key after {answered:.2f} s; "
          f"SIGTERM ended the program after {ended:.2f} s (status {status})")
    if status != 0:
        raise Failure(f"{phase}: the program ended with status {status}")
    if game.puzzle() != HOME:
        raise Failure(f"{phase}: the completed game was not saved")


LONG_SOUND_SAMPLE = b"\x11\x01"


def closing_sound_plays(s):
    """Waits until SDL's disk driver has rendered a stretch of the long closing
    sound: the close is under way and held up by it."""
    heard = LONG_SOUND_SAMPLE * 4096
    path = os.path.join(s.tmp, "audio.raw")

    def rendered():
        try:
            with open(path, "rb") as f:
                return heard in f.read()
        except FileNotFoundError:
            return False

    harness.wait_for(rendered, "the closing sound to play", ENDS_WITHIN_S, 0.1)


def second_sigterm(s, game, silent):
    """A close held up (here by a long closing sound): a second SIGTERM ends the
    program at once, as the default action of the signal."""
    folder = os.path.dirname(game.program)
    tada = os.path.join(folder, "Tada.wav")
    shutil.move(tada, tada + ".kept")
    # In the game's own format (nothing converts it on the way to SDL's disk
    # driver), of one sample value that no other sound holds long.
    with wave.open(tada + ".kept", "rb") as real, wave.open(tada, "wb") as long_sound:
        long_sound.setparams(real.getparams())
        long_sound.writeframes(LONG_SOUND_SAMPLE * real.getnchannels() * real.getframerate() * 60)
    try:
        write_server_settings(folder, silent, more=f"ResponseTimeout={SILENCE_S}\n")
        submit = game.fill(game.open_entry_form())
        submit()
        silent.wait_phase("held")
        s.app.send_signal(signal.SIGTERM)
        closing_sound_plays(s)
        if s.app.poll() is not None:
            raise Failure("the closing sound did not hold the close up")
        started = time.time()
        s.app.send_signal(signal.SIGTERM)
        status = s.wait_exit(timeout=ENDS_WITHIN_S)
        print(f"second SIGTERM: the program ended after {time.time() - started:.2f} s "
              f"(status {status})")
        if status != -signal.SIGTERM:
            raise Failure(f"the second SIGTERM: status {status}")
    finally:
        os.remove(tada)
        shutil.move(tada + ".kept", tada)


def install_folder(build_dir):
    """The program's folder below the install prefix, as the build configured it."""
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("TINTWORK_INSTALL_APPDIR:"):
                return line.split("=", 1)[1].strip()
    raise Failure("the build's cache names no TINTWORK_INSTALL_APPDIR")


def installed(s, edition, program, server):
    """cmake --install into a scratch prefix; the program folder is read-only."""
    prefix = os.path.join(s.tmp, "prefix")
    steps = [["cmake", "--install", s.build_dir, "--prefix", prefix]]
    if program != "tintwork":
        steps.append(["cmake", "--install", s.build_dir, "--prefix", prefix,
                      "--component", "campaign-edition"])
    for step in steps:
        r = subprocess.run(step, capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            raise Failure(f"{' '.join(step)}: {r.stdout}{r.stderr}")
    folder = os.path.join(prefix, install_folder(s.build_dir))
    write_server_settings(folder, server)
    os.chmod(folder, stat.S_IRUSR | stat.S_IXUSR | stat.S_IRGRP | stat.S_IXGRP)
    try:
        game = Campaign(s, edition, os.path.join(folder, program))
        upload(s, game, server)
    finally:
        os.chmod(folder, stat.S_IRWXU)


def run(s, edition, built_program):
    tls_dir = os.path.join(s.tmp, "tls")
    secure = FtpServer(tls_dir)
    silent = FtpServer(tls_dir, "stall")
    try:
        game = Campaign(s, edition, s.program_copy(built_program))
        write_server_settings(os.path.dirname(game.program), secure)
        game.first_run()
        upload(s, game, secure)
        os.remove(os.path.join(secure.home, secure.records()[0]))
        impostor = FtpServer(None)
        try:
            server_without_tls(s, game, impostor)
        finally:
            impostor.close()
        retry_after_refused_login(s, game, secure)
        quit_during_upload(s, game, silent, "ctrl+x")
        quit_during_upload(s, game, silent, "SIGTERM")
        for mode, phase in (("auth-silent", "auth"), ("stor-silent", "stor")):
            stuck = FtpServer(tls_dir, mode)
            try:
                stuck_phase(s, game, stuck, phase)
            finally:
                stuck.close()
        second_sigterm(s, game, silent)
        os.remove(os.path.join(secure.home, secure.records()[0]))
        os.remove(record_path(s))
        installed(s, edition, built_program, secure)
    finally:
        secure.close()
        silent.close()


def main():
    build_dir, edition = sys.argv[1], sys.argv[2]
    built_program = sys.argv[3] if len(sys.argv) > 3 else "tintwork"
    return harness.run(lambda s: run(s, edition, built_program), build_dir, "campaign")


if __name__ == "__main__":
    sys.exit(main())
