#!/usr/bin/env python3
"""The campaign edition against the campaign's real FTP server: scripts/campaign-server
(Debian's ProFTPD) on 127.0.0.1 with a certificate made for the test and the shipped
account. The game's campaign.ini names that certificate as its CAFile, so the upload
requires TLS; the picture is completed, the entry form filled in and submitted, and
the record lands in the entries folder byte for byte, where the operator's collector
(tintwork-entries) takes it as an eligible entry.

    campaign_server_e2e.py BUILD_DIR EDITION [PROGRAM]
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
import harness  # noqa: E402
from harness import Failure  # noqa: E402
from campaign_e2e import Campaign, no_box_after_upload, record_path, write_settings  # noqa: E402
from campaign_server import CampaignServer, shipped_account  # noqa: E402


def landed(server, name):
    """The entry's bytes once it stands under its own name (the server renames a
    finished upload into place)."""
    try:
        with open(os.path.join(server.entries, name), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def collected(build_dir, server):
    done = subprocess.run([os.path.join(build_dir, "tintwork-entries"), server.entries],
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0 or done.stderr:
        raise Failure(f"tintwork-entries: status {done.returncode}: {done.stderr}")
    return done.stdout.splitlines()


def run(s, edition, built_program):
    server = CampaignServer()
    try:
        user, password = shipped_account()
        if user != "tintwork":  # what write_settings writes
            raise Failure(f"the shipped account is {user}, not tintwork")
        game = Campaign(s, edition, s.program_copy(built_program))
        write_settings(os.path.dirname(game.program), server.port, password=password,
                       more=f"CAFile={server.ca}\n")
        game.first_run()
        submit = game.fill(game.open_entry_form())
        goodbyes = server.goodbyes()
        submit()
        code = s.query(r"HKLM\SOFTWARE\Tintwork")["(Default)"][2]
        name = f"{code}.csv"
        uploaded = harness.wait_for(lambda: landed(server, name), "the entry on the server", 60)
        with open(record_path(s), "rb") as f:
            record = f.read()
        if uploaded != record:
            raise Failure(f"the entry on the server differs from the record: {uploaded!r}")
        if os.listdir(server.entries) != [name]:
            raise Failure(f"the entries folder holds {os.listdir(server.entries)}")
        no_box_after_upload(s, game, server, goodbyes, "during the upload")
        print(f"entry over TLS: {name}, {len(uploaded)} bytes, as written")
        s.screenshot("campaign-server-uploaded")
        s.exit_with_ctrl_x(game.wid)

        lines = collected(s.build_dir, server)
        if len(lines) != 2 or not lines[1].startswith(f"{edition},{code},") \
                or not lines[1].endswith(",Teacher,yes"):
            raise Failure(f"the collector's table: {lines!r}")
        print(f"collected: {lines[1]}")
    except Exception:
        print(f"--- server log ---\n{server.server_log()}", file=sys.stderr)
        raise
    finally:
        server.close()


def main():
    build_dir, edition = sys.argv[1], sys.argv[2]
    built_program = sys.argv[3] if len(sys.argv) > 3 else "tintwork"
    return harness.run(lambda s: run(s, edition, built_program), build_dir, "campaign-server")


if __name__ == "__main__":
    sys.exit(main())
