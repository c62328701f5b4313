#!/usr/bin/env python3
"""What the campaign server does with files: every earlier entry kept; symbolic and
hard links planted by the entries' owner change no file outside (the server started
as root); no reply tells an existing path from a missing one (the server started
unprivileged, without a chroot); the certificate's chain sent, so that the root
authority alone verifies it, with an RSA key or an EC one (certbot's default), and
a renewed certificate served from the next connection on without losing an upload
under way; the passive address for NAT.

    campaign_server_files_test.py
"""
import ftplib
import io
import os
import shutil
import ssl
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from campaign_server import (CampaignServer, ServerFailure, make_certificates,  # noqa: E402
                             tls_client)

REFUSED = (ftplib.error_perm, ftplib.error_temp)


class Failure(Exception):
    pass


def record(code, text="files"):
    return f'Gold,{code},"PC","ann",{text}\r\n'.encode()


def store(server, code, data):
    client = tls_client(server)
    try:
        return client.storbinary(f"STOR {code}.csv", io.BytesIO(data))
    finally:
        client.close()


def check_versions(server):
    code = "042-000-100-000"
    uploads = [record(code, text) for text in ("first", "second", "third")]
    for data in uploads:
        store(server, code, data)
        if server.wait_entry(f"{code}.csv", data) != data:
            raise Failure(f"an upload never replaced the entry: {data!r}")
    folder = os.path.join(server.versions, code)
    kept = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            kept.append(f.read())
    if kept != uploads[:2]:
        raise Failure(f"the earlier entries kept: {kept!r}")
    # The collector reads the entries folder: nothing but entries there.
    strays = [n for n in os.listdir(server.entries) if not n.endswith(".csv")]
    if strays:
        raise Failure(f"the entries folder holds {strays}")
    print(f"versions: the two earlier entries kept in versions/{code}/, in their order")


def fingerprint(path):
    info = os.stat(path, follow_symlinks=False)
    with open(path, "rb") as f:
        return f.read(), info.st_uid, info.st_gid, info.st_mode, info.st_mtime_ns


def check_links(server):
    """Links the entries' owner could plant in the folders that a root server
    writes to: none may change the file outside, or bring it into the entries."""
    outside = os.path.join(server.tmp, "outside.txt")
    with open(outside, "w", encoding="ascii") as f:
        f.write("root's own file\n")
    os.chmod(outside, 0o600)
    before = fingerprint(outside)
    uploads = os.path.join(server.tmp, "entries.server", "uploads")
    ready = os.path.join(server.tmp, "ready")
    os.mkdir(ready)
    # An entry that is a symbolic link to the outside file, replaced by an upload.
    os.symlink(outside, os.path.join(server.entries, "042-000-200-000.csv"))
    store(server, "042-000-200-000", record("042-000-200-000"))
    # Uploads that are a symbolic or a hard link to it, or a folder, renamed into the
    # upload folder.
    os.symlink(outside, os.path.join(ready, "042-000-200-001.csv"))
    os.link(outside, os.path.join(ready, "042-000-200-002.csv"))
    os.mkdir(os.path.join(ready, "042-000-200-004.csv"))
    for name in os.listdir(ready):
        os.rename(os.path.join(ready, name), os.path.join(uploads, name))
    # And the entry swapped for a symbolic link, again and again, while uploads land.
    racing = "042-000-200-003"
    stop = threading.Event()

    def race():
        link = os.path.join(server.entries, ".link")
        while not stop.is_set():
            try:
                os.symlink(outside, link)
                os.replace(link, os.path.join(server.entries, f"{racing}.csv"))
            except OSError:
                pass

    racer = threading.Thread(target=race)
    racer.start()
    try:
        for n in range(5):
            store(server, racing, record(racing, f"race {n}"))
            # The same name is refused until the server has taken the upload.
            waiting = os.path.join(uploads, f"{racing}.csv")
            deadline = time.time() + 10
            while os.path.lexists(waiting) and time.time() < deadline:
                time.sleep(0.05)
    finally:
        stop.set()
        racer.join()
    deadline = time.time() + 10
    while time.time() < deadline and server.entry("042-000-200-000.csv") is None:
        time.sleep(0.1)
    time.sleep(3)  # past the wait for an upload's sender
    if fingerprint(outside) != before:
        raise Failure("a planted link changed the file outside the entries")
    for name in ("042-000-200-001.csv", "042-000-200-002.csv", "042-000-200-004.csv"):
        if os.path.lexists(os.path.join(server.entries, name)):
            raise Failure(f"a planted link was put in the entries: {name}")
    if server.entry("042-000-200-000.csv") != record("042-000-200-000"):
        raise Failure("an upload did not replace an entry that was a symbolic link")
    log = server.server_log()
    if log.count("not a file of the upload's own") + log.count("not a regular file") < 3:
        raise Failure("the planted uploads were not dropped")
    print("links: an entry that is a link replaced, planted links and a folder dropped, "
          "an entry swapped for a link during 5 uploads: the file outside unchanged")


def handshake(server, cafile):
    """Whether a TLS client that trusts only the cafile accepts the server."""
    try:
        tls_client(server, cafile=cafile).close()
        return True
    except ssl.SSLCertVerificationError:
        return False


def check_chain_and_renewal(server):
    if not handshake(server, server.ca):
        raise Failure("the root authority alone does not verify the server's chain")
    client = tls_client(server)
    code = "042-000-300-000"
    client.voidcmd("TYPE I")
    data = client.transfercmd(f"STOR {code}.csv")
    data.sendall(record(code)[:10])
    renewed = tempfile.mkdtemp(dir=server.tmp)
    new_root, new_chain, new_key = make_certificates(renewed)
    # As certbot renews: new files take the old ones' places.
    for new, old in ((new_key, server.key), (new_chain, server.cert)):
        shutil.copy(new, old + ".new")
        os.replace(old + ".new", old)
    data.sendall(record(code)[10:])
    data.unwrap()
    data.close()
    answer = client.voidresp()
    client.close()
    if server.wait_entry(f"{code}.csv", record(code)) != record(code):
        raise Failure(f"the upload under way during the renewal was lost ({answer})")
    if not handshake(server, new_root) or handshake(server, server.ca):
        raise Failure("the renewed certificate is not the one served")
    print(f"chain: verified with the root alone; renewal: the upload under way landed "
          f"({answer}), the next connection served the new certificate")


def check_no_oracle(server):
    """Commands given a path outside, existing or not, answer alike."""
    entry = os.path.join(server.entries, "042-000-400-000.csv")
    with open(entry, "wb") as f:
        f.write(record("042-000-400-000"))
    client = tls_client(server)
    try:
        client.voidcmd("TYPE I")
        for command in ("SIZE", "MDTM", "STAT", "MLST", "NLST", "CWD", "RETR", "DELE", "RNFR"):
            answers = set()
            for path in ("/etc/passwd", "/etc", entry, server.entries,
                         "/etc/no-such-file", server.entries + "/no-such.csv"):
                try:
                    answer = client.sendcmd(f"{command} {path}")
                except REFUSED as e:
                    answer = str(e)
                answers.add(answer.replace(path, "PATH"))
            if len(answers) != 1:
                raise Failure(f"{command} tells paths apart: {sorted(answers)}")
    finally:
        client.close()
    print("no oracle: SIZE, MDTM, STAT, MLST, NLST, CWD, RETR, DELE and RNFR answer "
          "alike for existing and missing paths outside")


def check_passive_address(server, address):
    client = tls_client(server)
    try:
        reply = client.sendcmd("PASV")
    finally:
        client.close()
    if ",".join(address.split(".")) not in reply:
        raise Failure(f"PASV names another address: {reply}")
    code = "042-000-500-000"
    store(server, code, record(code))  # ftplib connects to the control connection's host
    if server.wait_entry(f"{code}.csv", record(code)) != record(code):
        raise Failure("an upload through the masqueraded passive reply never landed")
    print(f"passive address: PASV names {address} ({reply})")


def main():
    servers = []
    try:
        server = CampaignServer()
        servers.append(server)
        check_versions(server)
        if os.geteuid() == 0:
            check_links(server)
        else:
            print("links: skipped (the server starts as root only when the test does)")
        check_chain_and_renewal(server)
        # With certbot's default key, an EC one.
        unprivileged = CampaignServer(["--passive-address", "192.0.2.7"], as_nobody=True,
                                      key="ec")
        servers.append(unprivileged)
        if not handshake(unprivileged, unprivileged.ca) or "expected" in unprivileged.server_log():
            raise Failure("an EC certificate's chain was not served as it is")
        check_no_oracle(unprivileged)
        check_passive_address(unprivileged, "192.0.2.7")
    except (Failure, ServerFailure) as e:
        logs = "".join(s.server_log() for s in servers)
        print(f"FAILED: {e}\n--- server logs ---\n{logs}", file=sys.stderr)
        return 1
    finally:
        for s in servers:
            s.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
