#!/usr/bin/env python3
"""The campaign server's limits against hostile players, each from an address of its
own (the server sees 127.0.0.N as the player's address): connections counted before
any login, a trickling upload ended, an address's entries capped within the hour,
a connection flood banned while another address still uploads, and uploads refused
before their first byte once the entries' disk use reaches its cap.

    campaign_server_limits_test.py
"""
import ftplib
import io
import os
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from campaign_server import CampaignServer, ServerFailure, run_test, tls_client  # noqa: E402

REFUSED = (ftplib.error_perm, ftplib.error_temp, EOFError, OSError)
SESSION_TIME = 8


class Failure(Exception):
    pass


def record(code):
    return f'Gold,{code},"PC","ann",limits\r\n'.encode()


def store(server, code, source):
    """The reply to one upload from the source address, or the refusal's text."""
    try:
        client = tls_client(server, source=source)
        try:
            return client.storbinary(f"STOR {code}.csv", io.BytesIO(record(code)))
        finally:
            client.close()
    except REFUSED as e:
        return f"refused: {e}"


def banner(server, source):
    """What a bare connection from the source is told first ("" when it is closed)."""
    try:
        with socket.create_connection(("127.0.0.1", server.port), timeout=10,
                                      source_address=(source, 0)) as s:
            return s.recv(200).decode(errors="replace")
    except OSError as e:
        return f"error: {e}"


def check_connections_before_login(server):
    source = "127.0.0.3"
    held = [socket.create_connection(("127.0.0.1", server.port), source_address=(source, 0))
            for _ in range(3)]
    try:
        for s in held:
            s.recv(200)
        fourth = banner(server, source)
        if fourth.startswith("220"):
            raise Failure(f"a fourth connection without a login was let in: {fourth!r}")
        print(f"a fourth connection, none logged in: {fourth.strip()}")
    finally:
        for s in held:
            s.close()


def check_trickle_ends(server):
    """One byte every 2 s stays within the stall time-out; the session limit ends it."""
    client = tls_client(server, source="127.0.0.4")
    data = client.transfercmd("STOR 042-000-000-004.csv")
    start = time.monotonic()
    try:
        while time.monotonic() - start < 60:
            data.sendall(b"x")
            time.sleep(2)
    except OSError:
        pass
    lasted = time.monotonic() - start
    data.close()
    client.close()
    if lasted >= 60:
        raise Failure("an upload of one byte every 2 s went on for a minute")
    print(f"an upload of one byte every 2 s: ended after {lasted:.0f} s "
          f"(session limit {SESSION_TIME} s)")


def check_entries_per_address(server):
    codes = [f"042-000-005-{n:03d}" for n in range(4)]
    for code in codes:
        answer = store(server, code, "127.0.0.5")
        if not answer.startswith("226"):
            raise Failure(f"an upload within the connection limits was refused: {answer}")
    other = store(server, "042-000-006-000", "127.0.0.6")
    if server.wait_entry("042-000-006-000.csv", record("042-000-006-000")) is None:
        raise Failure(f"another address's upload never arrived: {other}")
    landed = [c for c in codes if server.entry(f"{c}.csv") is not None]
    if landed != codes[:3] or "more than 3 entries within an hour" not in server.server_log():
        raise Failure(f"with a cap of 3 an hour, these of 4 landed: {landed}")
    print("an address's fourth entry within the hour: dropped; another address's landed")


def check_flood(server):
    answers = [banner(server, "127.0.0.1") for _ in range(45)]
    turned_away = [a for a in answers if not a.startswith("220")]
    if not turned_away:
        raise Failure("45 connections within seconds from one address were all let in")
    later = store(server, "042-000-001-000", "127.0.0.1")
    if later.startswith("226"):
        raise Failure("the flooding address could still upload")
    player = store(server, "042-000-002-000", "127.0.0.2")
    if not player.startswith("226"):
        raise Failure(f"a player from another address was refused: {player}")
    print(f"a flood of 45 connections: {len(turned_away)} turned away, the address banned "
          f"({later.strip()}); another address uploads ({player})")


def disk_use(folder):
    return sum(os.lstat(os.path.join(top, name)).st_blocks * 512
               for top, dirs, files in os.walk(folder) for name in dirs + files)


def check_disk_cap():
    """Each entry takes a block of the disk; the cap leaves room for the 50 sessions'
    uploads of 4096 bytes and 5 blocks more. Uploads that land while the last ones
    are being put in place may take some of the sessions' room, never more."""
    cap = 50 * 4096 + 5 * 4096
    server = CampaignServer(["--max-size", "4096", "--max-disk", str(cap)])
    try:
        answers = [store(server, f"042-000-007-{n:03d}", "127.0.0.1") for n in range(15)]
        refused = [a for a in answers if not a.startswith("226")]
        time.sleep(1)
        stored = len(os.listdir(server.entries))
        used = disk_use(server.entries) + disk_use(os.path.dirname(server.versions))
        if not refused or not refused[0].startswith("refused: 550"):
            raise Failure(f"uploads past the disk cap: {answers}")
        if "uploads refused" not in server.server_log() or stored < 5 or used > cap:
            raise Failure(f"{stored} entries stored, {used} bytes used under a cap of {cap}")
        print(f"disk cap: {stored} entries stored ({used} bytes of {cap}), then STOR refused "
              f"before any byte ({refused[0]})")
    finally:
        server.close()


def run(server):
    check_connections_before_login(server)
    check_trickle_ends(server)
    check_entries_per_address(server)
    check_flood(server)
    check_disk_cap()


def main():
    server = CampaignServer(["--max-entries-per-hour", "3",
                             "--max-session-time", str(SESSION_TIME)])
    return run_test(server, run, (Failure, ServerFailure))


if __name__ == "__main__":
    sys.exit(main())
