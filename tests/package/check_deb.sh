#!/usr/bin/env bash
# Packs the build as a Debian package and checks it: lintian finds no error and
# no warning; the files a player needs, stripped binaries, dependencies read off
# the binaries, a valid desktop entry and metainfo; then starts the unpacked game
# under Xvfb and sees that it finds its sounds and keeps its game.
#   check_deb.sh BUILD_DIR EDITION
set -euo pipefail
build=$1
edition=$2
work=$(mktemp -d)
game=
xvfb=
cleanup() {
  [[ -n $game ]] && kill -KILL "$game" 2>/dev/null || true
  [[ -n $xvfb ]] && kill -TERM "$xvfb" 2>/dev/null || true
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

# No test hook ships: its variable is named by the test program of this build
# (so the search can find it) and by no file of the package.
hook=TINTWORK_SAVE_STALL_MS
grep -q "$hook" "$build/tintwork-test-hooks" ||
  fail "the test program has no hook: the search of the package would prove nothing"
hooked=$(grep -rl "$hook" "$root" || true)
[[ -z $hooked ]] || fail "a test hook ships in: $hooked"

desktop=$root/usr/share/applications/tintwork.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx 'Exec=/usr/games/tintwork' "$desktop" || fail "desktop entry does not start /usr/games/tintwork"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.tintwork.Tintwork.metainfo.xml" >/dev/null ||
  fail "metainfo"

# The unpacked game, started through its link in games/ on a display of its own,
# plays the splash's sounds from its own folder and ends on SIGTERM. Then it keeps
# its game across a reinstall (the package unpacked again over itself): a value
# written through the store tool and a move played after it are read back exactly,
# with the same installation code.
export XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=xcb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw
reg() { "$root/usr/games/tintwork-reg" "$@"; }
text_of() { reg query "$1" "$2" | cut -f4 || fail "the store holds no $2 under $1"; }
key="HKLM\\SOFTWARE\\Tintwork\\$edition"

# Polls every 0.1 s until the command succeeds; gives up after $1 seconds, a
# generous limit for a loaded machine, not a measure.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
window() { xdotool search --onlyvisible --name "^Tintwork - \\[$edition\\]\$" >/dev/null 2>&1; }
ended() { ! kill -0 "$game" 2>/dev/null; }
start_game() {
  "$root/usr/games/tintwork" >>"$work/game.log" 2>&1 &
  game=$!
  wait_for 60 window || { cat "$work/game.log" >&2; fail "the unpacked game showed no window"; }
}
end_game() { # $1: how it was asked to end
  wait_for 60 ended || fail "the game did not end on $1"
  local status=0
  wait "$game" || status=$?
  game=
  ((status == 0)) || { cat "$work/game.log" >&2; fail "the game ended with status $status on $1"; }
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
  >/dev/null 2>&1 &
xvfb=$!
wait_for 30 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")

start_game
wait_for 60 test -s "$work/audio.raw" ||
  fail "the unpacked game played no sound: it did not find its resources"
kill -TERM "$game"
end_game SIGTERM

code=$(text_of 'HKLM\SOFTWARE\Tintwork' '(Default)')
reg add "$key" Moves --data 41 >/dev/null || fail "the store tool could not write Moves"
tile1=$(text_of "$key" Puzzle1)
tile2=$(text_of "$key" Puzzle2)
dpkg-deb -x "$deb" "$root"

start_game
xdotool search --onlyvisible --name "^Tintwork - \\[$edition\\]\$" windowfocus --sync \
  key --delay 40 1 Return 2 Return ctrl+x
end_game Ctrl+X
kept="Moves $(text_of "$key" Moves), Puzzle1 $(text_of "$key" Puzzle1), Puzzle2 $(text_of "$key" Puzzle2)"
echo "kept: $kept (code $(text_of 'HKLM\SOFTWARE\Tintwork' '(Default)'))"
[[ $kept == "Moves 42, Puzzle1 $tile2, Puzzle2 $tile1" ]] ||
  { cat "$work/game.log" >&2; fail "the game was not kept: expected Moves 42, Puzzle1 $tile2, Puzzle2 $tile1"; }
[[ $(text_of 'HKLM\SOFTWARE\Tintwork' '(Default)') == "$code" && -n $code ]] ||
  fail "the installation code $code changed"
echo "package checks passed"
