#!/usr/bin/env python3
"""The Windows build end to end: the laid-out folder's tintwork.exe under Wine on
Xvfb, driven like the Linux end-to-end tests. Start (splash, then the main window),
exchanges by mouse and typed numbers, Ctrl+X, the saved game read back from the
registry both with Wine's reg.exe and with tintwork-reg.exe, a restart that shows
the same board; the about box and its System Info button with and without the
tool's registry value; the windows at 200 % scaling; and, with the campaign
edition, an entry uploaded to a test FTP server on 127.0.0.1.

    wine_e2e.py BUILD_DIR      (BUILD_DIR: scripts/build-windows' folder)
"""
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import harness  # noqa: E402
from harness import Failure  # noqa: E402
import campaign_e2e  # noqa: E402
from wine_close_kill import close_kill_test  # noqa: E402
import game_scenario  # noqa: E402
from harness import wait_for  # noqa: E402

MAIN = game_scenario.TITLE
REGISTRY_KEY = r"HKEY_CURRENT_USER\SOFTWARE\Tintwork"
UNAVAILABLE = "System Information Is Unavailable At This Time"
TEST_HOOK = b"TINTWORK_SAVE_STALL_MS"
WINE_FONT = "Tahoma"  # Wine's own font of Windows' dialog font's shape and metrics
WINE_FONTS = "/usr/share/wine/fonts"
WINE_FONT_FILES = ("tahoma.ttf", "tahomabd.ttf")
PLAYER = "Дмитрий"  # a user name outside the ANSI code page Wine gives here


class WineSession(harness.Session):
    """A session whose programs run under Wine, in a Wine prefix of its own."""

    def __init__(self, build_dir, name):
        super().__init__(build_dir, name)
        self.prefix = os.path.join(self.tmp, "wineprefix")
        self.env.update({
            "WINEPREFIX": self.prefix,
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            # No offer to install Mono or Gecko: the game needs neither.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        self.app_dir = os.path.join(self.tmp, "Tintwork")
        shutil.copytree(os.path.join(self.build_dir, "Tintwork"), self.app_dir)
        self.wine("wineboot", "--init", timeout=600)
        self.wait_wineserver()
        # Wine's own Tahoma (fonts-wine), of the shape and size of Windows' dialog
        # font: this Wine does not find its fonts folder, and without the font in the
        # prefix every window would fall back to a serif face.
        for name in WINE_FONT_FILES:
            shutil.copy2(os.path.join(WINE_FONTS, name),
                         os.path.join(self.prefix, "drive_c", "windows", "Fonts"))
        user = self.wine("cmd", "/c", "echo %USERNAME%").stdout.strip()
        self.local_data = os.path.join(self.prefix, "drive_c", "users", user, "AppData",
                                       "Local", "Tintwork")

    def wine(self, *args, timeout=120, check=True):
        r = subprocess.run(["wine", *args], env=self.env, capture_output=True, text=True,
                           timeout=timeout)
        if check and r.returncode != 0:
            raise Failure(f"wine {' '.join(args)}: status {r.returncode}\n{r.stdout}{r.stderr}")
        return r

    def wait_wineserver(self):
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=600)

    def start(self, program="tintwork.exe", extra_env=None):
        env = dict(self.env)
        env.update(extra_env or {})
        self.app = subprocess.Popen(["wine", os.path.join(self.app_dir, program)], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return self.app

    # Wine starts programs more slowly than the host does, the more so on a busy
    # machine: the waits allow for it (each still ends as soon as its condition holds).
    def wait_exit(self, timeout=60):
        return super().wait_exit(timeout)

    def wait_window(self, title, timeout=120):
        return super().wait_window(title, timeout)

    def window_gone(self, title, timeout=60):
        return super().window_gone(title, timeout)

    def reg(self, *args):
        return subprocess.run(["wine", os.path.join(self.app_dir, "tintwork-reg.exe"), *args],
                              env=self.env, capture_output=True, text=True, timeout=120)

    def wine_reg_query(self, key):
        """{name: (type, text)} as Wine's own reg.exe lists them."""
        out = self.wine("reg", "query", key).stdout
        values = {}
        for line in out.splitlines():
            m = re.match(r"\s+(\S.*?)\s+(REG_\w+)\s*(.*)$", line)
            if m:
                values[m.group(1)] = (m.group(2), m.group(3).strip())
        return values

    def box_text(self, box):
        """The text of the message box `box`: Ctrl+C copies a box's title, text and
        buttons on Windows, and Wine hands the copy on to the X clipboard."""
        before = self.clipboard()
        self.focus(box)
        self.keys("ctrl+c")

        def copied():
            now = self.clipboard()
            return now if now != before else ""

        copied = wait_for(copied, "the message box's text on the clipboard", timeout=30)
        # Title, text and buttons, each between lines of dashes.
        parts = re.split(r"^-{10,}$", copied.replace("\r", ""), flags=re.M)
        if len(parts) < 4:
            raise Failure(f"the clipboard holds no message box: {copied!r}")
        return parts[2].strip("\n")

    def clipboard(self):
        r = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                           env=self.env, capture_output=True, text=True, timeout=30)
        return r.stdout if r.returncode == 0 else ""

    def close(self):
        super().close()
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def settled(s, wid):
    """Waits until the window has stopped changing and has been drawn."""
    s.settle(wid)
    return harness.board_origin(s, wid)


def wait_splash_then_main(s):
    """The splash is the first window; the main window follows it."""
    splash = None
    deadline = time.time() + 120
    while time.time() < deadline and not splash:
        if s.xdotool("search", "--onlyvisible", "--name", "^" + re.escape(MAIN) + "$",
                     check=False):
            raise Failure("the main window came up before any splash was seen")
        out = s.xdotool("search", "--onlyvisible", "--class", "tintwork", check=False)
        for wid in out.split():
            _, _, w, h = s.geometry(wid)
            if w > 100 and h > 60 and s.xdotool("getwindowname", wid, check=False) != MAIN:
                splash = wid
        if s.app.poll() is not None:
            raise Failure(f"the program ended:\n{s.output()}")
        time.sleep(0.02)
    if not splash:
        raise Failure("no splash screen appeared")
    s.screenshot("splash", splash)
    return s.wait_window(MAIN, timeout=120)


def play_close_and_resume(s):
    """The game scenario that the Linux game test plays too, with the refused
    number's message read; the saved game also in Windows' own registry."""
    s.start()
    wid = wait_splash_then_main(s)
    origin = settled(s, wid)
    before = game_scenario.play(s, wid, origin, box_text=s.box_text)
    s.exit_with_ctrl_x(wid)
    code = game_scenario.check_saved(s)
    # The same values in Windows' own registry, below the player's own root.
    native = s.wine_reg_query(REGISTRY_KEY + r"\Demo")
    if native.get("Moves") != ("REG_SZ", "2") or native.get("Puzzle1") != ("REG_SZ", "25"):
        raise Failure(f"reg.exe finds in {REGISTRY_KEY}\\Demo: {native}")
    if s.wine_reg_query(REGISTRY_KEY).get("(Default)", ("", ""))[1] != code:
        raise Failure("reg.exe does not find the installation code as the key's default value")
    print(f"saved game: {game_scenario.SAVED_COUNT} values of 50 bytes; installation code {code}")

    s.start()
    wid = s.wait_window(MAIN, timeout=120)
    origin = settled(s, wid)
    game_scenario.check_resumed(s, wid, origin, before)
    return wid


def about_box(s, wid):
    about = s.open_by_keys(wid, "About Tintwork", "alt+g", "a")
    s.settle(about)
    s.screenshot("about", about)
    s.focus(about)
    s.keys("alt+s")  # no tool registered under Wine
    box = s.wait_window("Tintwork", timeout=60)
    s.screenshot("sysinfo-unavailable", box)
    text = s.box_text(box)
    if text != UNAVAILABLE:
        raise Failure(f"the System Info button's box says {text!r}, not {UNAVAILABLE!r}")
    s.focus(box)
    s.keys("Return")
    if not s.window_gone("Tintwork", timeout=30):
        raise Failure("the System Info message did not close")
    # With the tool's path in the registry, the button starts it.
    s.wine("reg", "add", r"HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO", "/v", "PATH", "/d",
           r"C:\windows\system32\winver.exe", "/f")
    s.focus(about)
    s.keys("alt+s")
    found = []

    def tool_window():  # winver's title names Wine's version: "About Wine 8.0"
        found[:] = s.xdotool("search", "--onlyvisible", "--name", "^About Wine",
                             check=False).split()
        return found

    wait_for(tool_window, "the tool named in the registry to start", timeout=60)
    s.screenshot("sysinfo-started")
    # Ended for good: a Wine program left running keeps `wineserver -w` waiting.
    s.wine("taskkill", "/f", "/im", "winver.exe", check=False)
    wait_for(lambda: not tool_window(), "the tool's window to close", timeout=60)
    s.close_with_escape(about, "About Tintwork", "about box")


def scaled(s):
    """The same windows at 200 %: Windows' display scale for the whole session."""
    set_dpi(s, 192)
    s.start()
    wid = s.wait_window(MAIN, timeout=120)
    s.settle(wid)
    _, _, w, h = s.client_geometry(wid)
    s.screenshot("scaled-200", wid)
    about = s.open_by_keys(wid, "About Tintwork", "alt+g", "a")
    s.settle(about)
    s.screenshot("scaled-200-about", about)
    _, _, aw, ah = s.client_geometry(about)
    s.close_with_escape(about, "About Tintwork", "about box")
    s.exit_with_ctrl_x(wid)
    set_dpi(s, 96)
    # The about box is 5730 x 3090 twips: 382 x 206 pixels at 100 %.
    if abs(aw - 764) > 8 or abs(ah - 412) > 8:
        raise Failure(f"the about box at 200 % is {aw}x{ah}, not twice 382x206")
    print(f"200 %: main window {w}x{h}, about box {aw}x{ah}")


def set_dpi(s, dpi):
    """Windows' display scale for the programs started after it (96 is 100 %)."""
    s.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
           "/d", str(dpi), "/f")


def texts_fit(s):
    """The about box, the entry form and the message boxes as the Windows build
    lays them out in Wine's Tahoma, the menus and the status bar in it too: no text
    cut, at 100, 150 and 200 % (the widget test test_texts_fit on the windows
    platform, on this display)."""
    program = os.path.join(s.build_dir, "tests", "test_texts_fit.exe")
    env = dict(s.env, QT_QPA_PLATFORM="windows", SDL_AUDIODRIVER="dummy",
               TW_EXPECTED_FONT=WINE_FONT)
    try:
        for dpi in (96, 144, 192):
            set_dpi(s, dpi)
            report = os.path.join(s.tmp, f"texts-fit-{dpi}.txt")
            windows_report = s.wine("winepath", "-w", report).stdout.strip()
            r = subprocess.run(["wine", program, "-o", windows_report + ",txt"], env=env,
                               capture_output=True, text=True, timeout=300)
            text = r.stdout + r.stderr
            if os.path.exists(report):
                with open(report, errors="replace") as f:
                    text = f.read()
            if r.returncode != 0:
                raise Failure(f"texts cut at {dpi} dpi:\n{text}")
            print(f"texts fit at {dpi} dpi: " + (re.findall(r"Totals: .*", text) or ["?"])[0])
    finally:
        set_dpi(s, 96)


def fill_by_keys(s, form):
    """The entry form filled in its tab order, as a keyboard player does: the
    controls' places in pixels depend on the fonts Wine has, their order does not."""
    s.focus(form)
    s.type("Ann Lee")  # the focus starts in the full name
    s.keys("Tab")
    s.type("ann@example.org")
    s.keys("Tab")
    s.type("Canada")
    s.keys("Tab", "Right")  # from Male to Female
    s.keys("Tab")
    s.type("26")  # the age list's entry that starts so
    s.keys("Tab")
    s.type("US")
    s.keys("Tab")
    s.type("Teacher")
    s.screenshot("entry-form-filled", form)


def campaign(s):
    """The campaign edition, played by a Windows user named in Cyrillic letters:
    complete, join, fill in, Submit. The record file is written, with the user's
    name; the server offers no TLS, so it receives nothing, not even the login.
    (A TLS upload is not driven here. Under Debian 12's Wine, an upload that
    trusts the test server's certificate as its CAFile ends the program in
    Wine's own error box during the handshake, and one that goes by the system's
    store succeeds though nothing there trusts the test certificate: neither
    says what Windows does.)"""
    shutil.copy2(os.path.join(s.build_dir, "tintwork-campaign-edition.exe"), s.app_dir)
    server = campaign_e2e.FtpServer(None)
    account = s.env.get("USER")
    s.env["USER"] = PLAYER  # Wine names the Windows user after the Unix one
    try:
        campaign_e2e.write_settings(s.app_dir, server.port)
        game = campaign_e2e.Campaign(s, "Gold", "tintwork-campaign-edition.exe")
        game.first_run()
        form = game.open_entry_form()
        s.screenshot("entry-form", form)
        fill_by_keys(s, form)
        s.keys("alt+b")  # Su&bmit
        code = s.query(r"HKLM\SOFTWARE\Tintwork")["(Default)"][2]
        record_file = os.path.join(s.prefix, "drive_c", "users", PLAYER, "AppData", "Local",
                                   "Tintwork", "TWkForm.csv")
        wait_for(lambda: os.path.exists(record_file), "the record file in local app data",
                 timeout=60)
        wait_for(lambda: any(c.startswith(b"AUTH") for c in server.commands()),
                 "the game to ask the server for TLS", timeout=120)
        box = s.wait_window("Tintwork", timeout=60)  # the failure's message box
        s.screenshot("no-tls-refused")
        sent = [c for c in server.commands() if not c.startswith(b"AUTH")]
        if sent or server.records():
            raise Failure(f"a server without TLS was sent {sent}, records {server.records()}")
        if os.path.exists(os.path.join(s.app_dir, "TWkForm.csv")):
            raise Failure("the record was written into the program's folder")
        with open(record_file, "rb") as f:
            text = f.read().decode("utf-8")
        if not text.startswith(f'Gold,{code},"') or f'","{PLAYER}",' not in text or \
                not text.endswith(
                ',25/25,FALSE,"Ann Lee","ann@example.org",Canada,Female,"26 to 40",'
                '"US$1,000 or below","Teacher"\r\n'):
            raise Failure(f"unexpected record: {text!r}")
        print(f"record: {text.strip()}; a server without TLS got only AUTH")
        s.focus(box)
        s.keys("Return")
        s.exit_with_ctrl_x(game.wid)
    finally:
        if account is None:
            del s.env["USER"]
        else:
            s.env["USER"] = account
        server.close()


# Another program's files in the folder the player installs into, by path below it.
OTHER_PROGRAM = {
    "othergame.exe": b"MZ another program",
    "othergame.dll": b"MZ another library",
    "mysong.wav": b"RIFF a song",
    "README.txt": b"The other program's own notes\r\n",
    r"platforms\other-plugin.dll": b"MZ another plugin",
}


def folder_files(folder):
    """{path below folder, with backslashes: bytes} of every file there."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder).replace("/", "\\")] = f.read()
    return found


def write_files(folder, files):
    for name, data in files.items():
        path = os.path.join(folder, *name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def installer(s):
    """The installer, silent: the folder under Program Files, a Start-menu entry, an
    uninstaller; the installed game starts; the uninstaller takes it all away. Into a
    folder that holds another program's files it installs beside them, and the
    uninstaller removes only its own; a folder where another program has a file of
    the game's name is refused, untouched."""
    setups = [f for f in os.listdir(s.build_dir) if f.endswith("-setup.exe")]
    if len(setups) != 1:
        raise Failure(f"expected one installer in {s.build_dir}, found {setups}")
    setup = os.path.join(s.build_dir, setups[0])
    shipped = folder_files(os.path.join(s.build_dir, "Tintwork"))
    s.wine(setup, "/S", timeout=300)
    s.wait_wineserver()
    drive = os.path.join(s.prefix, "drive_c")
    folder = os.path.join(drive, "Program Files", "Tintwork")
    link = os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                        "Tintwork.lnk")
    for path in (os.path.join(folder, "tintwork.exe"), os.path.join(folder, "uninstall.exe"),
                 os.path.join(folder, "platforms", "qwindows.dll"), link):
        if not os.path.exists(path):
            raise Failure(f"the installer did not make {path}")
    s.app = subprocess.Popen(["wine", os.path.join(folder, "tintwork.exe")], env=s.env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    s.exit_with_ctrl_x(s.wait_window(MAIN), "the installed game")
    # The Demo edition writes no entry record, so it has no folder for one; an empty
    # one (as an earlier version made) goes with the uninstall.
    if os.path.exists(s.local_data):
        raise Failure(f"the Demo edition made {s.local_data}")
    os.makedirs(s.local_data)
    s.wine(os.path.join(folder, "uninstall.exe"), "/S", timeout=300)
    # The uninstaller goes on from a copy of itself; done when the folder has gone.
    wait_for(lambda: not os.path.exists(folder) and not os.path.exists(link),
             "the uninstaller to remove the program", timeout=120)
    wait_for(lambda: not os.path.exists(s.local_data),
             "the uninstaller to remove the empty entry-record folder", timeout=60)

    shared = os.path.join(drive, "Games")
    write_files(shared, OTHER_PROGRAM)
    s.wine(setup, "/S", r"/D=C:\Games", timeout=300)
    s.wait_wineserver()
    found = folder_files(shared)
    expected = dict(OTHER_PROGRAM, **shipped)
    if {n: found.get(n) for n in expected} != expected or "uninstall.exe" not in found:
        raise Failure(f"installed beside another program, the folder holds {sorted(found)}")
    s.wine(os.path.join(shared, "uninstall.exe"), "/S", timeout=300)
    wait_for(lambda: not os.path.exists(os.path.join(shared, "uninstall.exe")),
             "the uninstaller to remove the program from the shared folder", timeout=120)
    s.wait_wineserver()
    if folder_files(shared) != OTHER_PROGRAM:
        raise Failure(f"after the uninstall the shared folder holds {sorted(folder_files(shared))}"
                      f", not exactly the other program's files as they were")
    if os.path.exists(os.path.join(shared, "styles")):
        raise Failure("the uninstaller left its emptied styles folder")

    taken = os.path.join(drive, "Taken")
    write_files(taken, {"SDL2.dll": b"MZ another SDL"})
    refused = s.wine(setup, "/S", r"/D=C:\Taken", timeout=300, check=False)
    s.wait_wineserver()
    if refused.returncode == 0 or folder_files(taken) != {"SDL2.dll": b"MZ another SDL"}:
        raise Failure(f"the installer took a folder with another program's SDL2.dll: status "
                      f"{refused.returncode}, files {sorted(folder_files(taken))}")
    print(f"installer: installed, started, uninstalled; beside another program's "
          f"{len(OTHER_PROGRAM)} files, which stayed byte for byte; refused a folder with "
          f"another SDL2.dll (status {refused.returncode})")


def shipped_without_test_hook(s):
    """The test hook's variable is named in the test program only: in no file of the
    folder that ships (which the installer and the zip hold)."""
    with open(os.path.join(s.build_dir, "tintwork-test-hooks.exe"), "rb") as f:
        if TEST_HOOK not in f.read():
            raise Failure("the test program has no hook: the search below would prove nothing")
    hooked = [n for n, data in folder_files(os.path.join(s.build_dir, "Tintwork")).items()
              if TEST_HOOK in data]
    if hooked:
        raise Failure(f"a test hook ships in {hooked}")
    print("shipped folder: no test hook")


def test(s):
    shipped_without_test_hook(s)
    s.start_window_manager()
    wid = play_close_and_resume(s)
    about_box(s, wid)
    s.exit_with_ctrl_x(wid)
    close_kill_test(s)
    scaled(s)
    texts_fit(s)
    campaign(s)
    installer(s)


def main():
    return harness.run(test, sys.argv[1], "wine", WineSession)


if __name__ == "__main__":
    sys.exit(main())
