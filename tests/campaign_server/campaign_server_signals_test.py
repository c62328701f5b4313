#!/usr/bin/env python3
"""The campaign server ended by each signal while players upload: SIGHUP, SIGTERM,
SIGKILL of the script, and SIGKILL of the script with its guard (which leaves
ProFTPD running, as a double kill would). Every upload that was answered 226 is in
the entries folder once the server has started again on the same folders, no
ProFTPD and no run folder outlive the script and its guard, and the next start
never takes an orphaned server for itself.

    campaign_server_signals_test.py
"""
import io
import os
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from campaign_server import CampaignServer, ServerFailure, tls_client  # noqa: E402

UPLOADERS = 4


class Failure(Exception):
    pass


def record(code):
    return f'Gold,{code},"PC","ann",signals\r\n'.encode()


class Uploaders:
    """Players uploading entries of their own codes one after the other, each
    remembering the codes answered 226, until the server goes away or they are
    told to stop."""

    def __init__(self, server, round_number):
        self.server, self.round = server, round_number
        self.stored, self.lock, self.done = [], threading.Lock(), threading.Event()
        self.threads = [threading.Thread(target=self.upload, args=(n,), daemon=True)
                        for n in range(UPLOADERS)]
        for t in self.threads:
            t.start()

    def upload(self, player):
        for count in range(1000):
            if self.done.is_set():
                return
            code = f"{self.round:03d}-{player:03d}-{count // 1000:03d}-{count % 1000:03d}"
            try:
                client = tls_client(self.server)
                answer = client.storbinary(f"STOR {code}.csv", io.BytesIO(record(code)))
                client.close()
            except Exception:  # the server went away
                return
            if answer.startswith("226"):
                with self.lock:
                    self.stored.append(code)

    def join(self):
        self.done.set()
        for t in self.threads:
            t.join(60)


def running(pid):
    """Whether the process runs (a zombie has ended)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as f:
            return f.read().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False


def pids_of(folder):
    """Running processes that hold a file of the folder open (ProFTPD's title hides
    its command line; it and its sessions keep their logs there open)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            links = [os.readlink(f"/proc/{pid}/fd/{fd}") for fd in os.listdir(f"/proc/{pid}/fd")]
        except OSError:
            continue
        if any(link.startswith(folder + "/") for link in links) and running(pid):
            found.append(int(pid))
    return found


def guard_of(script_pid):
    with open(f"/proc/{script_pid}/task/{script_pid}/children", encoding="ascii") as f:
        return [int(p) for p in f.read().split()]


def ended_cleanly(server, guard):
    """Waits until nothing of the server runs; fails if anything of it is left."""
    run_dir = os.path.join(server.tmp, "entries.server", "run")

    def left():
        return pids_of(run_dir) + [pid for pid in guard if running(pid)]

    deadline = time.time() + 30
    while left() and time.time() < deadline:
        time.sleep(0.1)
    if left():
        raise Failure(f"still running after the script ended: {left()}")
    if os.path.exists(run_dir):
        raise Failure("the run folder was left behind")


def one_signal(server, round_number, sig, kill_guard=False):
    uploaders = Uploaders(server, round_number)
    # A few uploads answered, and the next ones under way.
    deadline = time.time() + 30
    while len(uploaders.stored) < UPLOADERS and time.time() < deadline:
        time.sleep(0.05)
    time.sleep(0.2)
    guard = guard_of(server.proc.pid)
    server.proc.send_signal(sig)
    if kill_guard:
        for pid in guard:
            os.kill(pid, signal.SIGKILL)
    server.proc.wait(30)
    uploaders.join()
    if not kill_guard:  # else ProFTPD is left running, as a double kill leaves it
        ended_cleanly(server, guard)
    stored = list(uploaders.stored)
    if kill_guard:
        # ProFTPD outlived them, and still answers: what it takes waits on disk.
        for count in range(3):
            code = f"{round_number:03d}-999-000-{count:03d}"
            client = tls_client(server)
            if client.storbinary(f"STOR {code}.csv", io.BytesIO(record(code))).startswith("226"):
                stored.append(code)
            client.close()
    # The next start ends what is left and puts every stored upload in place.
    server.start()
    missing = [c for c in stored if server.wait_entry(f"{c}.csv", record(c), 10) != record(c)]
    if missing:
        raise Failure(f"answered 226 but never put in place: {missing}")
    if not uploaders.stored:
        raise Failure("no upload was answered 226 before the signal")
    how = f"{signal.Signals(sig).name}{' of script and guard' if kill_guard else ''}"
    print(f"{time.strftime('%T')} {how}: {len(stored)} uploads answered 226, all in place "
          "after the next start")


def main():
    server = CampaignServer(["--max-per-host", "10", "--max-connections-per-minute", "1000",
                             "--max-entries-per-hour", "100000",
                             "--max-bytes-per-hour", "100000000"])
    try:
        for number, (sig, kill_guard) in enumerate(
                [(signal.SIGHUP, False), (signal.SIGTERM, False), (signal.SIGKILL, False),
                 (signal.SIGKILL, True)], 1):
            one_signal(server, number, sig, kill_guard)
        guard = guard_of(server.proc.pid)
        if server.stop() != 0:
            raise Failure("the last SIGTERM did not end the script with status 0")
        ended_cleanly(server, guard)
    except (Failure, ServerFailure) as e:
        print(f"FAILED: {e}\n--- server log ---\n{server.server_log()}", file=sys.stderr)
        return 1
    finally:
        server.close()
        # A failure midway may leave an orphaned ProFTPD: it goes with the test.
        for pid in pids_of(os.path.join(server.tmp, "entries.server", "run")):
            os.kill(pid, signal.SIGKILL)
    return 0


if __name__ == "__main__":
    sys.exit(main())
