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

# Runs the command every tenth of a second until it succeeds; fails after the seconds given.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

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
sway_started() {
  display=$(cd "$work/run" && ls wayland-? 2>/dev/null | head -n 1 || true)
  socket=$(ls "$work"/run/sway-ipc.*.sock 2>/dev/null | head -n 1 || true)
  [ -n "$display" ] && [ -n "$socket" ]
}
wait_for 10 sway_started || fail "sway did not start"
session+=(WAYLAND_DISPLAY="$display" SWAYSOCK="$socket")
sway_command() { as_user swaymsg -- "$@" >/dev/null; }
sway_command create_output

# Waits until the program's log holds a line with the text `count` times (once by default).
said() {
  local count
  count=$(grep -cF -- "$1" "$work/core.log" 2>/dev/null || true)
  [ "${count:-0}" -ge "${2:-1}" ]
}
wait_for_line() { wait_for 60 said "$@" || fail "the program never said \"$1\""; }
# Whether the program's latest word on the output's surface is that it shows there at the size given.
last_showing() { [[ "$(grep -F "display: showing on $1: " "$work/core.log" 2>/dev/null | tail -n 1)" == *": $2" ]]; }
# Whether sway shows at least the number of windows of the app id given.
has_windows() { [ "$(as_user swaymsg -t get_tree | grep -c "\"app_id\": \"$1\"" || true)" -ge "$2" ]; }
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
# Whether the rectangle of the shot shows the village (many colours, some of them green: where the
# camera looks at the cobbled yard at scale 2, a tenth of the pixels are), or the dark terminal
# rather than the village; what it shows is left in $found.
shows_village() {
  found=$("$colours" "$work/$1.ppm" "${@:2}")
  read -r _ count _ green _ <<<"$found"
  [ "$count" -ge 100 ] && [ "$green" -ge 5 ]
}
shows_terminal() {
  found=$("$colours" "$work/$1.ppm" "${@:2}")
  read -r _ _ _ green _ brightness <<<"$found"
  [ "$green" -le 1 ] && [ "$brightness" -le 48 ]
}
expect_village() { shows_village "$@" || fail "$1 ($*) does not show the village: $found"; }
expect_terminal() { shows_terminal "$@" || fail "$1 ($*) does not show the terminal: $found"; }
# Shoots the output (of the compositor named last, else the headless one) until the rectangle shows
# the village, for up to 30 s; fails with what the last shot showed.
#   wait_for_village OUTPUT SHOT X Y WIDTH HEIGHT [WAYLAND_DISPLAY]
shot_shows_village() { shoot "$1" "$2" "${7:-}" && shows_village "$2" "$3" "$4" "$5" "$6"; }
wait_for_village() { wait_for 30 shot_shows_village "$@" || expect_village "$2" "$3" "$4" "$5" "$6"; }
# The place the program keeps for a Desktop item, as "x y" in points.
kept_place() {
  grep -A2 "\"$1\"" "$work/home/.local/share/dioravel/desktop-positions.json" | tail -n 2 | tr -dc '0-9-\n' | tr '\n' ' '
}
# The program's CPU ticks over the seconds given: a measuring window.
ticks_over() {
  local before
  before=$(awk '{ print $14 + $15 }' "/proc/$program/stat")
  sleep "$1"
  echo $(($(awk '{ print $14 + $15 }' "/proc/$program/stat") - before))
}
# The program's CPU in hundredths of a core, measured over three seconds.
cpu() { echo $(($(ticks_over 3) * 100 * 100 / $(getconf CLK_TCK) / 3)); }
# Whether the program took no CPU over a second (its frames stopped), or some (they run): drawing,
# it takes 7 to 12% of a core, and a second without a tick does not happen even on a busy machine.
idle() { [ "$(ticks_over 1)" -eq 0 ]; }
drawing_again() { ! idle; }
percent() { printf '%d.%02d%%' $(($1 / 100)) $(($1 % 100)); }

as_built HAVRELLE_DESKTOP="$work/home/Desktop" HAVRELLE_SOUNDTRACK=0 "$core" >"$work/core.log" 2>&1 &
core_runner=$!
pids+=("$core_runner")
wait_for_line "display: showing on HEADLESS-1"
wait_for_line "display: showing on HEADLESS-2"
program=$(leaf "$core_runner")
sway_command exec "foot sleep 600"
wait_for 30 has_windows foot 1 || fail "the terminal did not open"
# The first frames of both outputs, and the terminal's.
first_frames() {
  shoot HEADLESS-1 two-outputs-1 && shoot HEADLESS-2 two-outputs-2 && shows_village two-outputs-1 0 0 640 360 &&
    shows_terminal two-outputs-1 690 410 500 240 && shows_village two-outputs-2 0 0 1024 768
}
wait_for 30 first_frames || true
expect_village two-outputs-1 0 0 640 360
expect_terminal two-outputs-1 690 410 500 240
expect_village two-outputs-2 0 0 1024 768
echo "sway-session: ok: both outputs show the village, the first behind a terminal"

sway_command output HEADLESS-2 scale 2
wait_for_line "display: showing on HEADLESS-2: 1024x768 pixels at scale 2"
wait_for_village HEADLESS-2 scale-2 0 0 1024 768
# A fractional scale: 682x512 points (sway cuts 682.67 to whole points) drawn at 1.5 pixels each,
# shown through a viewport; no side of the buffer is longer than the output's.
sway_command output HEADLESS-2 scale 1.5
wait_for_line "display: showing on HEADLESS-2: 1023x768 pixels at scale 1.5"
wait_for_village HEADLESS-2 scale-1.5 0 0 1024 768
sway_command output HEADLESS-2 scale 2
wait_for_line "display: showing on HEADLESS-2: 1024x768 pixels at scale 2" 2
echo "sway-session: ok: at scales 2 and 1.5 an output is drawn again at its full pixel size"

# A new resolution, then three changes in a row that the program may take while a surface made for
# the one before waits for its first configure: each time the output shows the village at its size.
sway_command output HEADLESS-2 mode 800x600
wait_for 30 last_showing HEADLESS-2 "800x600 pixels at scale 2" || fail "the program never showed HEADLESS-2 at 800x600"
wait_for_village HEADLESS-2 mode-800x600 0 0 800 600
sway_command output HEADLESS-2 mode 1280x1024 scale 1
sway_command output HEADLESS-2 mode 640x480 scale 1.5
sway_command output HEADLESS-2 mode 1024x768 scale 2
wait_for 30 last_showing HEADLESS-2 "1024x768 pixels at scale 2" || fail "the program never showed HEADLESS-2 at 1024x768 again"
wait_for_village HEADLESS-2 mode-back 0 0 1024 768
echo "sway-session: ok: after resolution changes, one alone and three in a row, the output shows the village"

# The seat gets its pointer; sway's cursor commands click, and the pointer's own moves drag (sway
# 1.7 does not pass its cursor commands' moves to a surface that holds the button).
mkfifo "$work/pointer"
chmod 666 "$work/pointer"
as_built "$pointer" <"$work/pointer" >"$work/pointer.log" 2>&1 &
pids+=($!)
exec 7>"$work/pointer"
wait_for 5 grep ready "$work/pointer.log" >/dev/null || fail "the virtual pointer did not start: $(cat "$work/pointer.log")"
# Photos's icon and name under the pointer, as shot before the click: the selection changes them.
icon=(160 180 80 90)
sway_command seat - cursor set 200 220
shoot HEADLESS-1 icon-unselected
unselected=$("$colours" "$work/icon-unselected.ppm" "${icon[@]}")
sway_command seat - cursor press button1
sway_command seat - cursor release button1
icon_changed() {
  shoot HEADLESS-1 icon-selected && [ "$("$colours" "$work/icon-selected.ppm" "${icon[@]}")" != "$unselected" ]
}
wait_for 10 icon_changed || fail "the click on Photos changed nothing on the screen"
# The drag's press is a click of its own only past the double-click interval (400 ms) after the click.
sleep 0.5
echo press >&7
# The pointer's moves a twentieth of a second apart, as a hand drags.
for _ in 1 2 3 4 5 6; do
  echo "move 50 20" >&7
  sleep 0.05
done
echo release >&7
dragged_place_kept() {
  read -r x y <<<"$(kept_place Photos)"
  [ "${x:-0}" -ge 494 ] && [ "${x:-0}" -le 506 ] && [ "${y:-0}" -ge 374 ] && [ "${y:-0}" -le 386 ]
}
wait_for 10 dragged_place_kept ||
  fail "Photos was dragged by (300, -120) points from (200, 500) but is stored at (${x:-?}, ${y:-?})"
shoot HEADLESS-1 icon-dragged
echo "sway-session: ok: a click and a drag moved the Photos icon, its place stored as ($x, $y)"

# A terminal on the second output too, so that fullscreen windows can cover both.
sway_command focus output HEADLESS-2
sway_command exec "foot sleep 600"
wait_for 30 has_windows foot 2 || fail "the second terminal did not open"
drawing=$(cpu)
sway_command '[app_id="foot"]' fullscreen enable
# The program stops drawing once its frame callbacks stop coming.
wait_for 15 idle || true
covered=$(cpu)
sway_command '[app_id="foot"]' fullscreen disable
wait_for 15 drawing_again || true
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
# Both icons kept inside the output and drawn there; what is wrong is left in $wrong.
icons_inside() {
  local name x y
  kept=()
  shoot HEADLESS-1 icons-scale-2
  for name in Photos Music; do
    read -r x y <<<"$(kept_place "$name")"
    wrong="$name is kept at (${x:-?}, ${y:-?}), not inside the 640x360-point output"
    [ "${x:-0}" -ge 48 ] && [ "${x:-0}" -le 592 ] && [ "${y:-0}" -ge 64 ] && [ "${y:-0}" -le 328 ] || return 1
    kept+=("$x,$y")
    # The folder's blue body, where the village would be green.
    found=$("$colours" "$work/icons-scale-2.ppm" $((x * 2 - 24)) $(((360 - y) * 2 - 16)) 48 32)
    read -r _ _ _ green _ <<<"$found"
    wrong="no icon is drawn at $name's place ($x, $y): $found"
    [ "$green" -le 5 ] || return 1
  done
  wrong="Photos and Music were brought to one place, ${kept[0]}"
  [ "${kept[0]}" != "${kept[1]}" ]
}
wait_for 30 icons_inside || fail "$wrong"
echo "sway-session: ok: after a scale change from 1 to 2 the icons show inside the output, at ${kept[*]}"
# At scale 3 sway makes 1280x720 pixels 426x240 points: the buffer is 1278x720 at exactly 3.
sway_command output HEADLESS-1 scale 3
wait_for_line "display: showing on HEADLESS-1: 1278x720 pixels at scale 3"
stop "$core_runner"

as_user WLR_BACKENDS=wayland WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/nested.conf" >"$work/nested.log" 2>&1 &
pids+=($!)
nested_started() {
  nested=$(cd "$work/run" && ls wayland-? 2>/dev/null | grep -vx "$display" | head -n 1 || true)
  nested_socket=$(ls "$work"/run/sway-ipc.*.sock 2>/dev/null | grep -vxF "$socket" | head -n 1 || true)
  [ -n "$nested" ] && [ -n "$nested_socket" ]
}
wait_for 10 nested_started || fail "the nested sway did not start: $(tail -n 5 "$work/nested.log")"
nested_command() { as_user WAYLAND_DISPLAY="$nested" SWAYSOCK="$nested_socket" swaymsg -- "$@" >/dev/null; }
nested_command create_output
# A nested output takes the size of its window in the outer sway, which the outer's rules set a
# moment after the window opens, later on a busy machine: the program starts once both outputs
# have kept their names and sizes for 1.5 s (15 polls), so that its first windows are its last.
nested_outputs() {
  as_user WAYLAND_DISPLAY="$nested" SWAYSOCK="$nested_socket" swaymsg -t get_outputs | grep -E '"(name|width|height)"' | tr -d ' \n'
}
outputs_before="" steady_polls=0
nested_settled() {
  local outputs
  outputs=$(nested_outputs)
  if [ "$outputs" = "$outputs_before" ]; then steady_polls=$((steady_polls + 1)); else steady_polls=0; fi
  outputs_before=$outputs
  [[ $outputs == *'"WL-2"'* ]] && [ "$steady_polls" -ge 15 ] && has_windows wlroots 2
}
wait_for 30 nested_settled || fail "the nested sway's outputs did not settle: $outputs_before"
as_built WAYLAND_DISPLAY="$nested" HAVRELLE_DESKTOP="$work/home/Desktop" HAVRELLE_SOUNDTRACK=0 "$core" >"$work/core.log" 2>&1 &
pids+=($!)
wait_for_line "display: showing on WL-1"
wait_for_line "display: showing on WL-2"
# WL-2 takes the size of its window in the outer sway: two sizes in a row, and the program shows
# the village on all of WL-2 at the size it ends with.
nested_mode() {
  as_user WAYLAND_DISPLAY="$nested" SWAYSOCK="$nested_socket" swaymsg -p -t get_outputs |
    awk -v name="$1" '$1 == "Output" { output = $2 } output == name && $1 == "Current" { print $3 }'
}
resized_shown() {
  local mode
  mode=$(nested_mode WL-2)
  last_showing WL-2 "$mode pixels at scale 1" && shot_shows_village WL-2 resized 0 0 "${mode%x*}" "${mode#*x}" "$nested"
}
sway_command '[title="wlroots - WL-2"]' resize set 560 420
sway_command '[title="wlroots - WL-2"]' resize set 600 440
wait_for 30 resized_shown ||
  fail "WL-2, resized to $(nested_mode WL-2), does not show the village: $(grep -F "showing on WL-2" "$work/core.log" | tail -n 1); ${found:-}"
echo "sway-session: ok: a nested output resized twice shows the village at its new size"
sway_command '[title="wlroots - WL-2"]' kill
wait_for_line "display: no longer showing on WL-2"
nested_command create_output
wait_for_line "display: showing on WL-3"
wait_for_village WL-3 output-added 0 0 320 240 "$nested"
echo "sway-session: ok: a removed output's surface ends, an added output gets its own"
echo "sway-session: all checks passed"
