#!/usr/bin/env bash
# Runs the wallpaper under a headless sway with two virtual outputs, as a user of its own (sway
# refuses to run as root), and checks from the outside what a user would see: each output shows
# the village behind a terminal window; a scale change, whole or fractional, draws an output again
# at its pixel size; a click and a drag on a Desktop icon select it and store its new place;
# fullscreen windows stop the frames, so the program's CPU drops to near zero, until they leave
# fullscreen; a scale change that leaves the icons' places off the output brings them back onto
# it; and an output taken away ends its surface while a new one gets one. That last one
# runs in a sway nested in the headless one: headless sway 1.7 can neither unplug nor disable an
# output, while a nested sway's outputs are windows of the outer one, gone when those close.
# Usage: tests/platform/display/wayland/sway-session.sh [build folder, default build/default]
#        [folder to keep the screenshots in]
set -euo pipefail
cd "$(dirname "$0")/../../../.."
root=$PWD
build="$root/${1:-build/default}"
shots="${2:-}"
core="$build/bin/dioravel-core"
pointer="$build/bin/wayland_virtual_pointer"
colours="$build/bin/wayland_region_colours"

fail() {
  echo "sway-session: $*" >&2
  exit 1
}
for program in "$core" "$pointer" "$colours"; do
  [ -x "$program" ] || fail "$program is not built"
done
for tool in sway swaymsg grim foot; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

work=$(mktemp -d /tmp/dioravel-sway.XXXXXX)
chmod 755 "$work"
mkdir -p "$work/run" "$work/home/Desktop/Photos" "$work/home/Desktop/Music" "$work/home/.local/share/dioravel"
chmod 700 "$work/run"
# Photos stands at (200, 500) points, y up from the bottom-left of the 1280x720 primary output:
# (200, 220) in the compositor's coordinates, clear of the terminal.
cat >"$work/home/.local/share/dioravel/desktop-positions.json" <<'EOF'
{
  "Photos": [200, 500]
}
EOF
cat >"$work/sway.conf" <<'EOF'
xwayland disable
output HEADLESS-1 mode 1280x720 position 0 0
output HEADLESS-2 mode 1024x768 position 1280 0
for_window [app_id="foot"] floating enable, resize set 560 300, move position 660 380
for_window [app_id="wlroots"] floating enable, resize set 640 480
EOF
cat >"$work/nested.conf" <<'EOF'
xwayland disable
EOF
session=(HOME="$work/home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8)
if [ "$(id -u)" = 0 ]; then
  account=dioravel-sway
  id -u "$account" >/dev/null 2>&1 || useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "$account"
  chown -R "$account:" "$work"
  as_user() { runuser -u "$account" -- env -i "${session[@]}" "$@"; }
else
  as_user() { env -i "${session[@]}" "$@"; }
fi
# The build runs as the session's user where that user can reach it, else as root in the same
# session (a clone in root's own folder): the compositor's socket takes root's connections too.
as_built() { as_user "$@"; }
if ! as_user test -x "$core"; then
  echo "sway-session: ${account:-the user} cannot reach $build; the wallpaper and the helpers run as root in its session"
  as_built() { env -i "${session[@]}" "$@"; }
fi

pids=()
# Processes started here in the background are a subshell, then runuser (or env), then the program.
leaf() {
  local pid=$1 child
  while child=$(pgrep -P "$pid" | head -n 1) && [ -n "$child" ]; do pid=$child; done
  echo "$pid"
}
# Ends the program at the bottom of such a chain first, then the rest of it.
stop() {
  local pid
  for _ in $(seq 50); do
    pid=$(leaf "$1")
    [ "$pid" != "$1" ] || break
    kill "$pid" 2>/dev/null || true
    sleep 0.1
  done
  kill "$1" 2>/dev/null || true
}
finish() {
  local status=$?
  exec 7>&-
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop "${pids[i]}"; done
  wait 2>/dev/null || true
  if [ "$status" != 0 ]; then
    echo "--- the program's log (last lines)" >&2
    tail -n 30 "$work/core.log" >&2 2>/dev/null || true
    echo "--- sway's log (last lines)" >&2
    tail -n 15 "$work/sway.log" >&2 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

as_user WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  display=$(cd "$work/run" && ls wayland-? 2>/dev/null | head -n 1 || true)
  socket=$(ls "$work"/run/sway-ipc.*.sock 2>/dev/null | head -n 1 || true)
  [ -n "$display" ] && [ -n "$socket" ] && break
  sleep 0.1
done
[ -n "$display" ] && [ -n "$socket" ] || fail "sway did not start"
session+=(WAYLAND_DISPLAY="$display" SWAYSOCK="$socket")
sway_command() { as_user swaymsg -- "$@" >/dev/null; }
sway_command create_output

# Waits until the program's log holds a line with the text `count` times (once by default).
wait_for_line() {
  local count=${2:-1}
  for _ in $(seq 600); do
    [ "$(grep -cF -- "$1" "$work/core.log" || true)" -ge "$count" ] && return 0
    sleep 0.1
  done
  fail "the program never said \"$1\""
}
# A screenshot of one output (of the compositor named third, else the headless one), kept as PNG
# where asked; its PPM in the work folder for the checks.
shoot() {
  as_user ${3:+WAYLAND_DISPLAY="$3"} grim -t ppm -o "$1" "$work/$2.ppm"
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    as_user ${3:+WAYLAND_DISPLAY="$3"} grim -o "$1" "$work/$2.png"
    cp "$work/$2.png" "$shots/$2.png"
  fi
}
# Fails unless the rectangle of the shot shows the village: many colours, mostly green.
expect_village() {
  local found
  found=$("$colours" "$work/$1.ppm" "${@:2}")
  read -r _ count _ green _ <<<"$found"
  [ "$count" -ge 100 ] && [ "$green" -ge 20 ] || fail "$1 ($*) does not show the village: $found"
}
# Fails unless the rectangle shows the dark terminal rather than the village.
expect_terminal() {
  local found
  found=$("$colours" "$work/$1.ppm" "${@:2}")
  read -r _ _ _ green _ brightness <<<"$found"
  [ "$green" -le 1 ] && [ "$brightness" -le 48 ] || fail "$1 ($*) does not show the terminal: $found"
}
# The place the program keeps for a Desktop item, as "x y" in points.
kept_place() {
  grep -A2 "\"$1\"" "$work/home/.local/share/dioravel/desktop-positions.json" | tail -n 2 | tr -dc '0-9-\n' | tr '\n' ' '
}
# The program's CPU in hundredths of a core over three seconds.
cpu() {
  local ticks=$(getconf CLK_TCK) before after
  before=$(awk '{ print $14 + $15 }' "/proc/$program/stat")
  sleep 3
  after=$(awk '{ print $14 + $15 }' "/proc/$program/stat")
  echo $(((after - before) * 100 * 100 / ticks / 3))
}
percent() { printf '%d.%02d%%' $(($1 / 100)) $(($1 % 100)); }

as_built HAVRELLE_DESKTOP="$work/home/Desktop" HAVRELLE_SOUNDTRACK=0 "$core" >"$work/core.log" 2>&1 &
core_runner=$!
pids+=("$core_runner")
wait_for_line "display: showing on HEADLESS-1"
wait_for_line "display: showing on HEADLESS-2"
program=$(leaf "$core_runner")
sway_command exec "foot sleep 600"
for _ in $(seq 100); do
  as_user swaymsg -t get_tree | grep '"app_id": "foot"' >/dev/null && break
  sleep 0.1
done
# The first frames of both outputs, and the terminal's.
sleep 3

shoot HEADLESS-1 two-outputs-1
shoot HEADLESS-2 two-outputs-2
expect_village two-outputs-1 0 0 640 360
expect_terminal two-outputs-1 690 410 500 240
expect_village two-outputs-2 0 0 1024 768
echo "sway-session: ok: both outputs show the village, the first behind a terminal"

sway_command output HEADLESS-2 scale 2
wait_for_line "display: showing on HEADLESS-2: 1024x768 pixels at scale 2"
sleep 2
shoot HEADLESS-2 scale-2
expect_village scale-2 0 0 1024 768
# A fractional scale: 682x512 points (sway cuts 682.67 to whole points) drawn at 1.5 pixels each,
# shown through a viewport; no side of the buffer is longer than the output's.
sway_command output HEADLESS-2 scale 1.5
wait_for_line "display: showing on HEADLESS-2: 1023x768 pixels at scale 1.5"
sleep 2
shoot HEADLESS-2 scale-1.5
expect_village scale-1.5 0 0 1024 768
sway_command output HEADLESS-2 scale 2
wait_for_line "display: showing on HEADLESS-2: 1024x768 pixels at scale 2" 2
echo "sway-session: ok: at scales 2 and 1.5 an output is drawn again at its full pixel size"

# The seat gets its pointer; sway's cursor commands click, and the pointer's own moves drag (sway
# 1.7 does not pass its cursor commands' moves to a surface that holds the button).
mkfifo "$work/pointer"
chmod 666 "$work/pointer"
as_built "$pointer" <"$work/pointer" >"$work/pointer.log" 2>&1 &
pids+=($!)
exec 7>"$work/pointer"
for _ in $(seq 50); do
  grep -q ready "$work/pointer.log" && break
  sleep 0.1
done
grep -q ready "$work/pointer.log" || fail "the virtual pointer did not start: $(cat "$work/pointer.log")"
sway_command seat - cursor set 200 220
sway_command seat - cursor press button1
sway_command seat - cursor release button1
sleep 0.3
shoot HEADLESS-1 icon-selected
# Past the double-click interval: the drag's press is a click of its own.
sleep 0.3
echo press >&7
for _ in 1 2 3 4 5 6; do
  echo "move 50 20" >&7
  sleep 0.05
done
echo release >&7
sleep 1
shoot HEADLESS-1 icon-dragged
read -r x y <<<"$(kept_place Photos)"
[ "${x:-0}" -ge 494 ] && [ "${x:-0}" -le 506 ] && [ "${y:-0}" -ge 374 ] && [ "${y:-0}" -le 386 ] \
  || fail "Photos was dragged by (300, -120) points from (200, 500) but is stored at (${x:-?}, ${y:-?})"
echo "sway-session: ok: a click and a drag moved the Photos icon, its place stored as ($x, $y)"

# A terminal on the second output too, so that fullscreen windows can cover both.
sway_command focus output HEADLESS-2
sway_command exec "foot sleep 600"
for _ in $(seq 100); do
  [ "$(as_user swaymsg -t get_tree | grep -c '"app_id": "foot"')" -ge 2 ] && break
  sleep 0.1
done
sleep 2
drawing=$(cpu)
sway_command '[app_id="foot"]' fullscreen enable
sleep 1.5
covered=$(cpu)
sway_command '[app_id="foot"]' fullscreen disable
sleep 1
uncovered=$(cpu)
echo "sway-session: the program's CPU on a 1280x720 output and a 1024x768 one at scale 2:" \
  "$(percent "$drawing") drawing, $(percent "$covered") under fullscreen windows, $(percent "$uncovered") once they left"
[ "$covered" -le 300 ] || fail "fullscreen windows left the program at $(percent "$covered") of a core"
[ "$uncovered" -gt $((covered * 2)) ] || fail "the frames did not come back once the fullscreen windows left"
echo "sway-session: ok: fullscreen windows stop the frames"

# At scale 2 the first output is 640x360 points: both icons' places (Photos dragged to about
# (500, 380), Music in the grid's first slot at (1216, 672)) lie on no screen, and each comes to a
# free slot of its own just inside the main screen, drawn there.
sway_command '[app_id="foot"]' kill
sway_command output HEADLESS-1 scale 2
wait_for_line "display: showing on HEADLESS-1: 1280x720 pixels at scale 2"
sleep 2
shoot HEADLESS-1 icons-scale-2
kept=()
for name in Photos Music; do
  read -r x y <<<"$(kept_place "$name")"
  [ "${x:-0}" -ge 48 ] && [ "${x:-0}" -le 592 ] && [ "${y:-0}" -ge 64 ] && [ "${y:-0}" -le 328 ] \
    || fail "$name is kept at (${x:-?}, ${y:-?}), not inside the 640x360-point output"
  kept+=("$x,$y")
  # The folder's blue body, where the village would be green.
  found=$("$colours" "$work/icons-scale-2.ppm" $((x * 2 - 24)) $(((360 - y) * 2 - 16)) 48 32)
  read -r _ _ _ green _ <<<"$found"
  [ "$green" -le 5 ] || fail "no icon is drawn at $name's place ($x, $y): $found"
done
[ "${kept[0]}" != "${kept[1]}" ] || fail "Photos and Music were brought to one place, ${kept[0]}"
echo "sway-session: ok: after a scale change from 1 to 2 the icons show inside the output, at ${kept[*]}"
# At scale 3 sway makes 1280x720 pixels 426x240 points: the buffer is 1278x720 at exactly 3.
sway_command output HEADLESS-1 scale 3
wait_for_line "display: showing on HEADLESS-1: 1278x720 pixels at scale 3"
stop "$core_runner"

as_user WLR_BACKENDS=wayland WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/nested.conf" >"$work/nested.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  nested=$(cd "$work/run" && ls wayland-? 2>/dev/null | grep -vx "$display" | head -n 1 || true)
  nested_socket=$(ls "$work"/run/sway-ipc.*.sock 2>/dev/null | grep -vxF "$socket" | head -n 1 || true)
  [ -n "$nested" ] && [ -n "$nested_socket" ] && break
  sleep 0.1
done
[ -n "$nested" ] && [ -n "$nested_socket" ] || fail "the nested sway did not start: $(tail -n 5 "$work/nested.log")"
nested_command() { as_user WAYLAND_DISPLAY="$nested" SWAYSOCK="$nested_socket" swaymsg -- "$@" >/dev/null; }
nested_command create_output
as_built WAYLAND_DISPLAY="$nested" HAVRELLE_DESKTOP="$work/home/Desktop" HAVRELLE_SOUNDTRACK=0 "$core" >"$work/core.log" 2>&1 &
pids+=($!)
wait_for_line "display: showing on WL-1"
wait_for_line "display: showing on WL-2"
sway_command '[title="wlroots - WL-2"]' kill
wait_for_line "display: no longer showing on WL-2"
nested_command create_output
wait_for_line "display: showing on WL-3"
sleep 2
shoot WL-3 output-added "$nested"
expect_village output-added 0 0 320 240
echo "sway-session: ok: a removed output's surface ends, an added output gets its own"
echo "sway-session: all checks passed"
