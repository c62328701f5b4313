#!/usr/bin/env python3
"""The real program idling under Xvfb: resident memory and CPU time over a period
while its clock ticks. Usage: idle_program.py BUILD_DIR [SECONDS]"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import harness  # noqa: E402


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def main():
    build, seconds = sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 60
    s = harness.Session(build, "idle")
    try:
        app = s.start()
        s.wait_window("Tintwork - [Demo]")
        time.sleep(2)
        start_cpu = cpu_seconds(app.pid)
        time.sleep(seconds)
        used = cpu_seconds(app.pid) - start_cpu
        print(f"resident memory: {rss_mb(app.pid):.1f} MB (goal < 50)")
        print(f"CPU over {seconds:.0f} s idle: {used * 1000:.0f} ms "
              f"({used * 1000 * 30 / seconds:.0f} ms per 30 s; goal < 30)")
    finally:
        s.close()


if __name__ == "__main__":
    main()
