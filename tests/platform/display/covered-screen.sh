#!/usr/bin/env bash
# A covered screen costs nothing: the wallpaper runs the village at noon under openbox with picom
# compositing, with a Desktop of items and auto sort off, on its own Xvfb; once a maximized window
# covers it, the program must take no CPU tick in 20 s. Without a window over it, it must draw
# (else the check would prove nothing). With --sound the soundtrack plays through a PulseAudio null
# sink, whose player may wake; the ticks are then told, not checked.
# Usage: tests/platform/display/covered-screen.sh [build folder, default build/default] [--sound]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build="${1:-build/default}"
sound=false
[ "${2:-}" = --sound ] && sound=true
program="$build/bin/dioravel-core"
[ -x "$program" ] || { echo "covered-screen: $program is not built" >&2; exit 1; }
for need in Xvfb openbox picom xmessage; do
  command -v "$need" >/dev/null || { echo "covered-screen: $need is missing (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home/.config/dioravel" "$home/Desktop/Projects" "$home/Desktop/Receipts" "$home/.config/openbox"
echo '{"wallpaperWorld": "village", "havrelle.autoSort": false}' >"$home/.config/dioravel/defaults.json"
for i in 1 2 3 4; do cp Lake/lake-plate.png "$home/Desktop/photo-$i.png"; done
for name in notes.txt todo.md budget.csv report.pdf; do echo "$name" >"$home/Desktop/$name"; done
# openbox maximizes the covering window itself, as a user's click would.
cat >"$home/.config/openbox/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications><application class="Xmessage"><maximized>yes</maximized></application></applications>
</openbox_config>
EOF

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Polls a condition every tenth of a second for at most the given seconds.
wait_for() {
  local seconds="$1"
  shift
  for _ in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
  echo "covered-screen: gave up after $seconds s waiting for: $*" >&2
  return 1
}
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
wait_for 5 test -s "$work/display"
export DISPLAY=":$(cat "$work/display")" HOME="$home"
openbox --config-file "$home/.config/openbox/rc.xml" >/dev/null 2>&1 &
picom --backend xrender >/dev/null 2>&1 &
env=(HAVRELLE_OFFLINE=1)
if $sound; then
  mkdir -p "$home/run" && chmod 700 "$home/run"
  printf '%s\n' 'pcm.!default { type pulse }' 'ctl.!default { type pulse }' >"$home/.asoundrc"
  XDG_RUNTIME_DIR="$home/run" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    -L module-null-sink -L module-native-protocol-unix >/dev/null 2>&1 &
  wait_for 5 test -S "$home/run/pulse/native"
  env+=(XDG_RUNTIME_DIR="$home/run")
else
  env+=(HAVRELLE_SOUNDTRACK=0)
fi
env "${env[@]}" "$program" --clock 12:00 >"$work/log" 2>&1 &
client=$!
wait_for 60 grep -q "Dioravel running" "$work/log"
# The first frames draw the whole screen; the measure starts after them.
sleep 1
shown0=$(ticks $client)
sleep 2
shown=$(($(ticks $client) - shown0))
xmessage "covering the wallpaper" >/dev/null 2>&1 &
covered() { xwininfo -root -tree | grep '"covering the wallpaper"\|("xmessage" "Xmessage")' >/dev/null; }
wait_for 10 covered
# The program hears of the window over it through its occlusion events.
sleep 1
covered0=$(ticks $client)
sleep 20
covered=$(($(ticks $client) - covered0))
if ! kill -0 $client 2>/dev/null; then
  echo "covered-screen: the program ended early:" >&2
  cat "$work/log" >&2
  exit 1
fi
echo "covered-screen: $shown ticks in 2 s shown, $covered ticks in 20 s covered$($sound && echo ' (soundtrack playing)')"
if [ "$shown" -eq 0 ]; then
  echo "covered-screen: the wallpaper took no CPU while shown: it did not run" >&2
  exit 1
fi
$sound || [ "$covered" -eq 0 ] || { echo "covered-screen: a covered screen still took CPU" >&2; exit 1; }
