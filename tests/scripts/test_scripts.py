#!/usr/bin/env python3
"""The build scripts driven as on a fresh machine, with stand-in tools.

apt, dpkg, the cross compiler, cmake, make and patch are replaced by small
stand-ins on PATH, so that nothing is installed or built: the scripts' own
logic runs for real in a few seconds. What a caller reads from a script's
standard output must be only that, and a failure must say what and where.
"""

import os
import pathlib
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

TOP = pathlib.Path(__file__).resolve().parents[2]

# Each stand-in keeps its state in $FAKE (installed packages, what cmake was given).
STAND_INS = {
    "dpkg-query": r"""
fmt=$2; shift 2
for p in "$@"; do
  if [[ $fmt == *Status* ]]; then
    grep -qx -- "$p" "$FAKE/installed" 2>/dev/null && echo "install ok installed $p"
  else
    echo "1.0"
  fi
done
exit 0
""",
    "apt-get": r"""
args=" $* "
if [[ $args == *" update "* ]]; then echo "Hit:1 http://deb.example stable InRelease"; exit 0; fi
if [[ $args == *" install "* ]]; then
  echo "Setting up everything..."    # apt talks on standard output
  [[ -f $FAKE/install-does-nothing ]] && exit 0
  for a in "$@"; do [[ $a == -* || $a == install ]] || echo "$a" >>"$FAKE/installed"; done
  exit 0
fi
if [[ $args == *" --print-uris "* ]]; then
  pkg=${!#}; echo "'http://deb.example/${pkg}_1.0-1.dsc' ${pkg}_1.0-1.dsc 100 SHA256:0"; exit 0
fi
if [[ $args == *" source "* ]]; then
  pkg=${!#}; mkdir -p "$pkg-1.0"
  printf '#!/bin/sh\nexit 0\n' >"$pkg-1.0/configure"; chmod +x "$pkg-1.0/configure"
  exit 0
fi
exit 0
""",
    "apt-cache": r"""
if [[ $1 == depends && $2 == clang ]]; then
  printf 'clang\n  Depends: clang-%s\n  Breaks: <clang-3.2>\n' "$(cat "$FAKE/clang-version")"
  exit 0
fi
echo "Package: qt6-base"
""",
    "sudo": 'exec "$@"',
    "patch": "exit 0",
    "make": r"""
[[ $1 == -C ]] && cd "$2"
touch sqlite3.c sqlite3.h sqlite3ext.h
""",
    "x86_64-w64-mingw32-gcc-posix": r"""
[[ $1 == --version ]] && { echo "x86_64-w64-mingw32-gcc (stand-in) 12"; exit 0; }
[[ -f $FAKE/compiler-fails ]] && { echo "internal compiler error: stand-in" >&2; exit 1; }
while [[ $# -gt 0 ]]; do [[ $1 == -o ]] && touch "$2"; shift; done
""",
    "x86_64-w64-mingw32-ar": 'touch "$2"',
    "cmake": r"""
echo "cmake $*" >>"$FAKE/cmake-calls"
if [[ -f $FAKE/configure-stops && " $* " == *" -S $(cat "$FAKE/configure-stops") "* ]]; then
  echo "stand-in: configure stops here" >&2; exit 1
fi
exit 0
""",
    # The system's services: what install-deps asks of them, recorded.
    "systemctl": 'echo "systemctl $*" >>"$FAKE/service-calls"',
    "update-rc.d": 'echo "update-rc.d $*" >>"$FAKE/service-calls"',
    "invoke-rc.d": 'echo "invoke-rc.d $*" >>"$FAKE/service-calls"',
}
STAND_INS["x86_64-w64-mingw32-g++-posix"] = STAND_INS["x86_64-w64-mingw32-gcc-posix"]


class FreshMachine(unittest.TestCase):
    def setUp(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="tw-scripts-"))
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.fake = self.dir / "state"
        bin_dir = self.dir / "bin"
        for d in (self.fake, bin_dir):
            d.mkdir()
        for name, body in STAND_INS.items():
            path = bin_dir / name
            path.write_text("#!/usr/bin/env bash\n" + body)
            path.chmod(path.stat().st_mode | stat.S_IXUSR)
        self.apt = self.dir / "apt"
        (self.apt / "sources.list.d").mkdir(parents=True)
        (self.apt / "sources.list").write_text("deb http://deb.debian.org/debian bookworm main\n")
        self.cache = self.dir / "cache"
        self.env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}", FAKE=str(self.fake),
                        TW_APT_DIR=str(self.apt), TW_WINDOWS_CACHE=str(self.cache),
                        TW_WINDOWS_BUILD_DIR=str(self.dir / "build-windows"))
        self.env.pop("XDG_CACHE_HOME", None)

    def run_script(self, *args):
        return subprocess.run([str(TOP / "scripts" / args[0]), *args[1:]], env=self.env,
                              capture_output=True, text=True, timeout=120)

    def flag(self, name, text=""):
        (self.fake / name).write_text(text)

    def test_deps_prints_only_the_four_folders(self):
        r = self.run_script("windows/deps", "--prefixes")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Installing:", r.stderr)
        folders = r.stdout.splitlines()
        self.assertEqual([pathlib.Path(f).name.split("-")[0] for f in folders],
                         ["qt", "sqlite", "sdl2", "curl"], r.stdout)
        for f in folders:
            self.assertTrue((pathlib.Path(f) / ".complete").is_file(), f)
        # The sources.list-only layout gets its deb-src entry beside it.
        self.assertIn("deb-src http://deb.debian.org/debian bookworm main",
                      (self.apt / "sources.list.d/tintwork-deb-src.list").read_text())

        again = self.run_script("windows/deps", "--prefixes")
        self.assertEqual(again.stdout, r.stdout, again.stderr)
        self.assertNotIn("building", again.stderr)

    def test_build_windows_gets_the_four_folders(self):
        self.flag("configure-stops", str(TOP))
        r = self.run_script("build-windows")
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("Configuring the Windows build failed (log:", r.stderr)
        configure = [c for c in (self.fake / "cmake-calls").read_text().splitlines()
                     if f"-S {TOP} " in c]
        self.assertEqual(len(configure), 1, configure)
        roots = configure[0].split("-DCMAKE_FIND_ROOT_PATH=")[1].split()[0].split(";")
        self.assertEqual([pathlib.Path(p).parent for p in roots], [self.cache] * 4, roots)

    def test_a_failed_build_is_never_cached(self):
        self.flag("compiler-fails")
        r = self.run_script("windows/deps", "--prefixes", "sqlite")
        self.assertNotEqual(r.returncode, 0)
        self.assertEqual(r.stdout, "")
        self.assertIn("Compiling sqlite failed (log:", r.stderr)
        self.assertIn("internal compiler error", r.stderr)
        self.assertEqual(list(self.cache.glob("sqlite-*/.complete")), [])

        (self.fake / "compiler-fails").unlink()
        r = self.run_script("windows/deps", "--prefixes", "sqlite")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue((pathlib.Path(r.stdout.strip()) / "lib/libsqlite3.a").is_file())

    def test_an_install_that_installs_nothing_fails_clearly(self):
        self.flag("install-does-nothing")
        for script in ("install-deps", "windows/install-toolchain"):
            with self.subTest(script=script):
                r = self.run_script(script)
                self.assertNotEqual(r.returncode, 0)
                self.assertEqual(r.stdout, "")
                self.assertIn("apt-get did not install", r.stderr)

    def test_server_install_keeps_to_the_server_and_the_system_ftp_service_off(self):
        r = self.run_script("install-deps", "--server")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, "")
        installed = (self.fake / "installed").read_text().split()
        for needed in ("proftpd-core", "proftpd-mod-crypto", "qt6-base-dev", "python3", "cmake"):
            self.assertIn(needed, installed)
        for display in ("xvfb", "xwayland", "weston", "sway", "mutter", "openbox", "qt6-wayland"):
            self.assertNotIn(display, installed)
        calls = (self.fake / "service-calls").read_text()
        self.assertIn("systemctl mask --quiet proftpd.service", calls)

        # ProFTPD installed now: its service is its administrator's business.
        (self.fake / "service-calls").unlink()
        r = self.run_script("install-deps", "--server")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse((self.fake / "service-calls").exists())

    def test_fuzz_installs_the_clang_and_libfuzzer_of_the_release(self):
        for version in ("14", "19"):
            with self.subTest(version=version):
                self.flag("clang-version", version)
                r = self.run_script("install-deps", "--fuzz")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, "")
                installed = (self.fake / "installed").read_text().split()
                self.assertIn(f"clang-{version}", installed)
                self.assertIn(f"libfuzzer-{version}-dev", installed)
        self.assertEqual([p for p in installed if p.startswith("libfuzzer")],
                         ["libfuzzer-14-dev", "libfuzzer-19-dev"])

    def test_deps_list_is_the_packages_and_installs_nothing(self):
        r = self.run_script("install-deps", "--list")
        self.assertEqual(r.returncode, 0, r.stderr)
        packages = r.stdout.split()
        self.assertIn("qt6-base-dev", packages)
        self.assertEqual(len(packages), len(set(packages)))
        self.assertFalse((self.fake / "installed").exists())

    def test_deb_src_from_either_source_layout(self):
        (self.apt / "sources.list").unlink()
        (self.apt / "sources.list.d/debian.sources").write_text(
            "Types: deb\nURIs: http://deb.debian.org/debian\nSuites: bookworm\n"
            "Components: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n")
        r = self.run_script("windows/install-toolchain")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, "")
        self.assertIn("Types: deb-src",
                      (self.apt / "sources.list.d/tintwork-deb-src.sources").read_text())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
