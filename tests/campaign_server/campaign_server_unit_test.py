#!/usr/bin/env python3
"""The campaign server's systemd unit (campaign-server/tintwork-campaign.service):
systemd-analyze verify finds nothing to say about it, and its ExecStart command line,
with the test's folders and certificate, runs in what the unit gives it: a clean
environment, its umask, its capability bounding set, no new privileges, the file
system read-only but for its ReadWritePaths, private /tmp and /var/tmp, no /home
or /root, a /dev of the pseudo-devices alone, /proc/sys read-only (the unit's
system call and address family filters are not rebuilt). An entry lands, and
SIGTERM to the main process (KillMode=mixed) ends the server with nothing left
running.

systemd is not PID 1 where the tests run, so the unit cannot be started by it:
its sandbox is rebuilt with unshare (a mount namespace) and setpriv.

    campaign_server_unit_test.py
"""
import io
import os
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from campaign_server import (NOBODY, SOURCE_DIR, ServerFailure, free_port,  # noqa: E402
                             make_certificates, tls_client)

UNIT = os.path.join(SOURCE_DIR, "campaign-server", "tintwork-campaign.service")


class Failure(Exception):
    pass


def port_free(port):
    with socket.socket() as probe:
        try:
            probe.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def service_section(text):
    """The [Service] settings, continuation lines joined; a key given twice keeps both."""
    text = re.sub(r"\\\n", " ", text)
    settings, section = {}, None
    for line in text.splitlines():
        line = line.strip()
        if not line or line[0] in "#;":
            continue
        if line.startswith("["):
            section = line
        elif section == "[Service]":
            key, _, value = line.partition("=")
            settings.setdefault(key, []).append(value)
    return settings


class Server:
    """What the test stands in for the operator's machine: the unit's paths below
    a folder of the test's own, outside /tmp (which the unit makes private)."""

    def __init__(self, unit_text):
        self.top = tempfile.mkdtemp(prefix="tw-unit-", dir=os.getcwd())
        os.chmod(self.top, 0o755)
        self.data = os.path.join(self.top, "srv")
        self.entries = os.path.join(self.data, "entries")
        os.makedirs(self.entries)
        os.chown(self.entries, NOBODY, NOBODY)
        self.ca, cert, key = make_certificates(self.top)
        # The unit's own port where it is free: binding it takes the unit's capability.
        self.port = 21 if port_free(21) else free_port()
        text = unit_text.replace("/opt/tintwork", SOURCE_DIR)
        text = text.replace("/srv/tintwork", self.data)
        text = text.replace("/etc/tintwork/campaign.ini",
                            os.path.join(SOURCE_DIR, "resources", "campaign.ini"))
        text = re.sub(r"/etc/letsencrypt/live/[^/]+/fullchain\.pem", cert, text)
        text = re.sub(r"/etc/letsencrypt/live/[^/]+/privkey\.pem", key, text)
        text = text.replace("--address 0.0.0.0", "--address 127.0.0.1")
        self.unit = text.replace("--port 21", f"--port {self.port}")
        self.settings = service_section(self.unit)

    def verify(self):
        path = os.path.join(self.top, "tintwork-campaign.service")
        with open(path, "w", encoding="utf-8") as f:
            f.write(self.unit)
        done = subprocess.run(["systemd-analyze", "verify", path], capture_output=True,
                              text=True, check=False)
        said = (done.stdout + done.stderr).strip()
        if done.returncode != 0 or said:
            raise Failure(f"systemd-analyze verify: status {done.returncode}: {said}")
        print("systemd-analyze verify: nothing to say")

    def sandboxed(self):
        """The ExecStart line as the unit runs it."""
        s = {key: values[-1] for key, values in self.settings.items()}
        for key, value in (("ProtectSystem", "strict"), ("PrivateTmp", "yes"),
                           ("ProtectHome", "yes"), ("NoNewPrivileges", "yes"),
                           ("PrivateDevices", "yes"), ("ProtectKernelTunables", "yes"),
                           ("KillMode", "mixed")):
            if s.get(key) != value:
                raise Failure(f"the unit has {key}={s.get(key)}, not {value}")
        writable = s["ReadWritePaths"].split()
        caps = ",".join(["-all"] + ["+" + c.removeprefix("CAP_").lower()
                                    for c in s["CapabilityBoundingSet"].split()])
        mounts = [f"mount --bind {shlex.quote(p)} {shlex.quote(p)}" for p in writable]
        mounts += ["mount -o remount,bind,ro /"]
        # PrivateDevices: a /dev of the pseudo-devices alone.
        devices = ("null", "zero", "full", "random", "urandom", "tty")
        mounts += ["mount -t tmpfs -o mode=0755 tmpfs /mnt"]
        mounts += [f"touch /mnt/{d} && mount --bind /dev/{d} /mnt/{d}" for d in devices]
        mounts += ["mount -n --move /mnt /dev"]
        # ProtectKernelTunables: /proc/sys read-only.
        mounts += ["mount --bind /proc/sys /proc/sys", "mount -o remount,bind,ro /proc/sys"]
        mounts += [f"mount -t tmpfs -o mode=0700 tmpfs {p}" for p in ("/home", "/root")]
        mounts += [f"mount -t tmpfs -o mode=1777 tmpfs {p}" for p in ("/tmp", "/var/tmp")]
        setup = " && ".join(mounts + [f"umask {s['UMask']}"])
        command = ["setpriv", f"--bounding-set={caps}", "--no-new-privs", "--",
                   *shlex.split(s["ExecStart"])]
        return ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
                f"{setup} && exec {shlex.join(command)}"]

    def close(self):
        shutil.rmtree(self.top, ignore_errors=True)


def run(server):
    server.verify()
    log = open(os.path.join(server.top, "server.log"), "w+")
    env = {"PATH": "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
           "LANG": "C.UTF-8"}
    proc = subprocess.Popen(server.sandboxed(), stdout=subprocess.PIPE, stderr=log, text=True,
                            env=env)
    try:
        line = proc.stdout.readline()
        if line.split() != ["READY", "127.0.0.1", str(server.port)]:
            raise ServerFailure(f"no READY line: {line!r}")
        code = "042-000-600-000"
        data = f'Gold,{code},"PC","ann",unit\r\n'.encode()
        client = tls_client(server)
        client.storbinary(f"STOR {code}.csv", io.BytesIO(data))
        client.close()
        proc.send_signal(signal.SIGTERM)
        status = proc.wait(30)
        with open(os.path.join(server.entries, f"{code}.csv"), "rb") as f:
            landed = f.read()
        left = os.listdir(os.path.join(server.data, "entries.server"))
        if status != 0 or landed != data or "run" in left:
            raise Failure(f"status {status}, entry {landed!r}, the server's folder holds {left}")
        print(f"under the unit's sandbox, port {server.port}: READY, an entry landed, SIGTERM "
              "ended it with status 0 and no run folder left")
    except (Failure, ServerFailure, OSError) as e:
        log.seek(0)
        raise Failure(f"{e}\n--- server log ---\n{log.read()}") from e
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        log.close()


def main():
    if os.geteuid() != 0:
        print("skipped: rebuilding the unit's sandbox needs root")
        return 0
    with open(UNIT, encoding="utf-8") as f:
        server = Server(f.read())
    try:
        run(server)
    except Failure as e:
        print(f"FAILED: {e}", file=sys.stderr)
        return 1
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
