#!/usr/bin/env bash
# Packs the build as a Debian package and checks it: lintian finds no error and
# no warning; the files a player needs, stripped binaries, dependencies read off
# the binaries, a valid desktop entry and metainfo; then starts the unpacked game
# offscreen and sees that it finds its sounds and keeps its game.
#   check_deb.sh BUILD_DIR EDITION
set -euo pipefail
build=$1
edition=$2
work=$(mktemp -d)
game=
cleanup() {
  [[ -n $game ]] && kill -KILL "$game" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/pack" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/pack/*.deb)
deb=${debs[0]}
[[ -f $deb ]] || fail "no package was made"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Debian's own checker: any error or warning fails (info and pedantic notes do not).
lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings"; }
cat "$work/lintian.log"

app=usr/lib/games/tintwork
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in usr/games/tintwork usr/games/tintwork-reg \
  $app/tintwork $app/tintwork-reg \
  $app/libtintwork-sound.so $app/libtintwork-transfer.so \
  $app/Start.wav $app/Tada.wav $app/Applause.wav \
  $app/Drumroll.wav $app/Chimes.wav \
  $app/TWKHELPFORDEMO.HLP $app/campaign.ini \
  usr/share/applications/tintwork.desktop \
  usr/share/icons/hicolor/48x48/apps/tintwork.png \
  usr/share/icons/hicolor/256x256/apps/tintwork.png \
  usr/share/metainfo/org.tintwork.Tintwork.metainfo.xml \
  usr/share/man/man6/tintwork.6.gz usr/share/man/man1/tintwork-reg.1.gz \
  usr/share/doc/tintwork/copyright usr/share/doc/tintwork/changelog.gz; do
  grep -qx -- "./$f" <<<"$contents" || fail "the package lacks /$f"
done

# The changelog's latest entry is this version's.
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tintwork/changelog.gz | gzip -dc |
  head -1 | grep -q "^tintwork ($version) " ||
  fail "the changelog's latest entry is not for version $version"

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libc6 libqt6widgets6 libsqlite3-0 libsdl2 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || fail "Depends does not name $lib"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in "$root/$app"/*; do
  [[ -L $f ]] && continue
  head -c 4 "$f" | grep -q 'ELF' || continue
  sections=$(readelf -S -W "$f")
  if grep -qE '\.symtab|\.debug_info' <<<"$sections"; then
    fail "$(basename "$f") is not stripped"
  fi
done

desktop=$root/usr/share/applications/tintwork.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx 'Exec=/usr/games/tintwork' "$desktop" || fail "desktop entry does not start /usr/games/tintwork"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.tintwork.Tintwork.metainfo.xml" >/dev/null ||
  fail "metainfo"

# The unpacked game, started through its link in games/, plays the splash's sounds
# from its own folder and keeps a game that the unpacked store tool reads back.
export XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw
"$root/usr/games/tintwork" >"$work/game.log" 2>&1 &
game=$!
for _ in $(seq 50); do
  [[ -s $work/audio.raw ]] && break
  sleep 0.1
done
[[ -s $work/audio.raw ]] || fail "the unpacked game played no sound: it did not find its resources"
sleep 1
kill -TERM "$game"
for _ in $(seq 100); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game" 2>/dev/null && fail "the game did not end on SIGTERM"
game=
moves=$("$root/usr/games/tintwork-reg" query "HKLM\\SOFTWARE\\Tintwork\\$edition" Moves) ||
  { cat "$work/game.log" >&2; fail "the game kept no Moves"; }
echo "kept: $moves"
echo "package checks passed"
