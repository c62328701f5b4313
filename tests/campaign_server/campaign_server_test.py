#!/usr/bin/env python3
"""The campaign's real FTP server, started through scripts/campaign-server, against a
client other than the game (Python's ftplib) with the shipped account: it may store
an entry and replace it, and nothing else. Listing shows nothing, and download,
delete, rename, new folders, SITE, other names, oversized uploads, a login without
TLS and an anonymous login are refused. SIGTERM stops the server cleanly.

    campaign_server_test.py
"""
import ftplib
import io
import os
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from campaign_server import (CampaignServer, run_test, shipped_account,  # noqa: E402
                             tls_client)

ENTRY = "042-007-913-500.csv"
OTHER = "042-007-913-501.csv"
# Stored after the cut upload: once it is in the entries folder, the server has
# dealt with every upload that ended before it.
MARKER = "042-007-913-503.csv"
FIRST = b'Gold,042-007-913-500,"PC","ann",first\r\n'
SECOND = b'Gold,042-007-913-500,"PC","ann",second, replacing the first\r\n'
REFUSED = (ftplib.error_perm, ftplib.error_temp)


class Failure(Exception):
    pass


def store(client, name, data):
    return client.storbinary(f"STOR {name}", io.BytesIO(data))


def listing(client, command):
    lines = []
    client.retrlines(command, lines.append)
    return lines


def mlsd(client):
    return list(client.mlsd())


# Each: what is tried, and the call on a logged-in client. A listing may also come
# back empty (ProFTPD shows a folder it may not list as empty): it must name nothing.
REFUSALS = [
    ("LIST", lambda c: listing(c, "LIST")),
    ("LIST of the entry", lambda c: listing(c, f"LIST {ENTRY}")),
    ("NLST", lambda c: c.nlst()),
    ("MLSD", mlsd),
    ("MLST", lambda c: c.sendcmd(f"MLST {ENTRY}")),
    ("STAT of the folder", lambda c: c.sendcmd("STAT .")),
    ("STAT of the entry", lambda c: c.sendcmd(f"STAT {ENTRY}")),
    ("SIZE", lambda c: c.size(ENTRY)),
    ("MDTM", lambda c: c.sendcmd(f"MDTM {ENTRY}")),
    ("RETR", lambda c: c.retrbinary(f"RETR {ENTRY}", lambda _: None)),
    ("DELE", lambda c: c.delete(ENTRY)),
    ("RNFR", lambda c: c.sendcmd(f"RNFR {ENTRY}")),
    ("RNTO", lambda c: c.sendcmd(f"RNTO {OTHER}")),
    ("MKD", lambda c: c.mkd("folder")),
    ("RMD", lambda c: c.rmd("folder")),
    ("CWD", lambda c: c.cwd("/")),
    ("SITE CHMOD", lambda c: c.sendcmd(f"SITE CHMOD 0644 {ENTRY}")),
    ("SITE HELP", lambda c: c.sendcmd("SITE HELP")),
    ("APPE", lambda c: c.storbinary(f"APPE {ENTRY}", io.BytesIO(b"more"))),
    ("STOU", lambda c: c.sendcmd("STOU")),
    ("STOR of another name", lambda c: store(c, "notes.txt", FIRST)),
    ("STOR into a folder", lambda c: store(c, "a/042-007-913-502.csv", FIRST)),
]


def check_refused(server, what, call):
    client = tls_client(server)
    try:
        answer = call(client)
    except REFUSED as e:
        print(f"{what}: refused ({e})")
        return
    finally:
        client.close()
    if isinstance(answer, list):
        if answer:
            raise Failure(f"{what} listed {answer!r}")
        print(f"{what}: an empty listing")
        return
    # STAT's status names the path asked for; a line of its own would be a listing.
    if not answer.startswith(("212", "213")) or any(
            not line.startswith(("212", "213")) for line in answer.splitlines()):
        raise Failure(f"{what} was not refused: {answer!r}")
    print(f"{what}: nothing shown ({answer.splitlines()[0]})")


def check_logins(server):
    user, password = shipped_account()
    plain = ftplib.FTP(timeout=30)
    plain.connect("127.0.0.1", server.port)
    try:
        plain.login(user, password)
        raise Failure("a login without TLS was accepted")
    except REFUSED as e:
        print(f"login without TLS: refused ({e})")
    finally:
        plain.close()
    for who, secret in (("anonymous", "guest@example.org"), ("ftp", "x"), (user, "wrong")):
        try:
            tls_client(server, who, secret).close()
            raise Failure(f"the login of {who} with {secret!r} was accepted")
        except REFUSED as e:
            print(f"TLS login as {who}: refused ({e})")


def check_data_needs_tls(server):
    check_refused(server, "data in clear",
                  lambda c: (c.prot_c(), store(c, ENTRY, b"in clear\r\n"))[1])


def check_parent_unreachable(server):
    """A name that climbs out: refused, or (in the chroot, where ".." of the folder is
    the folder) stored in the folder itself; never beside it."""
    name = "042-007-913-502.csv"
    client = tls_client(server)
    try:
        print(f"STOR ../{name}: {store(client, '../' + name, FIRST)}")
        stored = True
    except REFUSED as e:
        print(f"STOR ../{name}: refused ({e})")
        stored = False
    finally:
        client.close()
    if os.path.exists(os.path.join(server.entries, "..", name)):
        raise Failure("an upload landed outside the entries folder")
    if stored:
        if server.wait_entry(name, FIRST) != FIRST:
            raise Failure(f"STOR ../{name} was taken but never reached the entries folder")
        os.remove(os.path.join(server.entries, name))


def check_store_and_replace(server):
    for data in (FIRST, SECOND):
        client = tls_client(server)
        try:
            print(f"STOR {ENTRY}: {store(client, ENTRY, data)}")
        finally:
            client.quit()
        stored = server.wait_entry(ENTRY, data)
        if stored != data:
            raise Failure(f"the stored entry differs: {stored!r}")


def check_size_limit(server):
    check_refused(server, "oversized upload", lambda c: store(c, OTHER, b"x" * (70 * 1024)))


def check_cut_upload(server):
    """An upload cut off half-way replaces nothing, and leaves nothing behind: cut
    with no TLS close and then the control connection gone (the FTP server sees the
    cut, or takes the data's end for the upload's, depending on which end it reads
    first), and one that the FTP server takes for complete as it must, its record
    without its line end."""
    client = tls_client(server)
    goodbyes = server.goodbyes()
    data = client.transfercmd(f"STOR {ENTRY}")
    data.sendall(b"half an entry")
    for connection in (data, client.sock):
        connection.shutdown(socket.SHUT_RDWR)
        connection.close()
    server.wait_goodbye(goodbyes)
    client = tls_client(server)
    try:
        store(client, ENTRY, b"half an entry")
        store(client, MARKER, FIRST)
    finally:
        client.quit()
    if server.wait_entry(MARKER, FIRST) != FIRST:
        raise Failure("an upload after the cut ones never reached the entries folder")
    os.remove(os.path.join(server.entries, MARKER))
    if server.entry(ENTRY) != SECOND:
        raise Failure(f"a cut upload replaced the entry: {server.entry(ENTRY)!r}")
    dropped = server.server_log().count("cut off before its end")
    if dropped not in (1, 2):
        raise Failure(f"{dropped} cut uploads were told of, not 1 or 2")
    print(f"cut uploads: the entry stands as it was ({dropped} taken for complete "
          "by the FTP server and dropped)")


def session_ends(client, timeout=30):
    """Whether a logged-in session stops answering within the time-out."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            client.voidcmd("NOOP")
        except (EOFError, OSError, *REFUSED):
            return True
        time.sleep(0.1)
    return False


def run(server):
    check_store_and_replace(server)
    for what, call in REFUSALS:
        check_refused(server, what, call)
    check_parent_unreachable(server)
    check_logins(server)
    check_data_needs_tls(server)
    check_size_limit(server)
    check_cut_upload(server)
    names = sorted(os.listdir(server.entries))
    if names != [ENTRY] or server.entry(ENTRY) != SECOND:
        raise Failure(f"the entries folder changed: {names}")


def run_then_stop(server):
    run(server)
    idle = tls_client(server)
    status = server.stop()
    if status != 0 or server.accepts():
        raise Failure(f"SIGTERM: the script ended with {status}, the port still open: "
                      f"{server.accepts()}")
    if not session_ends(idle):
        raise Failure("SIGTERM: an open session went on")
    print("SIGTERM: stopped cleanly, the open session ended")


def main():
    # Every check is a connection of its own: more than a player makes in a minute.
    server = CampaignServer(["--max-connections-per-minute", "200"])
    return run_test(server, run_then_stop, Failure)


if __name__ == "__main__":
    sys.exit(main())
