#!/usr/bin/env bash
# The move from the old folders as a user meets it, with the data folder on a real tmpfs mounted
# here (as root, or as root of a user namespace of its own), in a made-up home. Two copies of
# dioravel-core started together over 300 files in ~/.local/share/Havrelle, ROUNDS times: every
# file checksummed before and after, none may be lost or found twice, and each copy's line must be
# true. Then a copy killed with kill -9 at every tenth of a big file's copy, each followed by a
# start: the data folder may never hold a part of that file under its name.
# Usage: tests/core/App/Settings/folder-move-across-tmpfs.sh [build folder] [rounds, default 3]
#        [big file in MB, default 48]; DIORAVEL_CORE names another program to try.
set -euo pipefail
cd "$(dirname "$0")/../../../.."
build="${1:-build/default}"
rounds="${2:-3}"
bigMb="${3:-48}"
core="$(realpath "${DIORAVEL_CORE:-$build/bin/dioravel-core}")"
if [ ! -x "$core" ]; then
  echo "folder-move-across-tmpfs: $core is not built" >&2
  exit 1
fi
if [ "$(id -u)" != 0 ] && [ -z "${DIORAVEL_IN_NAMESPACE:-}" ]; then
  if unshare -rm true 2>/dev/null; then
    DIORAVEL_IN_NAMESPACE=1 exec unshare -rm "$0" "$@"
  fi
  echo "folder-move-across-tmpfs: skipped: not root, and this system allows no user namespace to mount a tmpfs in"
  exit 0
fi

work="$(mktemp -d)"
home="$work/home"
old="$home/.local/share/Havrelle"
data="$home/.local/share/dioravel"
cleanup() {
  umount "$data" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh home of an earlier version's user, its data folder a new tmpfs.
freshHome() {
  umount "$data" 2>/dev/null || true
  rm -rf "$home" "$work/run"
  mkdir -p "$old" "$data" "$work/run"
  chmod 700 "$work/run"
  if ! mount -t tmpfs -o "size=$((bigMb * 2 + 64))m" dioravel-folder-move "$data"; then
    echo "folder-move-across-tmpfs: skipped: this system lets no tmpfs be mounted here"
    exit 0
  fi
}

# The program as a start in that home runs it: any mode moves the old folders first, and this one
# then only says what it lacks. Started in the background, $! is the program itself.
inHome=(env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$home/.local/share"
  XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" "$core" --soundtrack-render)

# "sha256  ./path" of every file below a folder, the marker left out.
sums() {
  (cd "$1" && find . -type f ! -name .old-folders-moved -print0 | xargs -0 -r sha256sum | LC_ALL=C sort)
}

failed=0
lostTotal=0
duplicatedTotal=0
falseLines=0
for round in $(seq 1 "$rounds"); do
  freshHome
  mkdir -p "$old/worlds2d/previews" "$old/snapshots"
  for i in $(seq 1 300); do
    case $((i % 3)) in
      0) head -c $((i * 97)) /dev/urandom >"$old/worlds2d/world$i.json" ;;
      1) head -c $((i * 211)) /dev/urandom >"$old/worlds2d/previews/world$i.png" ;;
      2) head -c $((i * 53)) /dev/urandom >"$old/snapshots/screen$i.png" ;;
    esac
  done
  sums "$old" >"$work/before"
  "${inHome[@]}" >"$work/out1" 2>&1 &
  first=$!
  "${inHome[@]}" >"$work/out2" 2>&1 &
  second=$!
  wait "$first" "$second" || true
  grep '^folders:' "$work/out1" >"$work/line1" || true
  grep '^folders:' "$work/out2" >"$work/line2" || true
  sums "$data" >"$work/after"
  [ -d "$old" ] && sums "$old" >"$work/left" || : >"$work/left"
  lost=$(LC_ALL=C sort -u "$work/after" "$work/left" | LC_ALL=C comm -23 "$work/before" - | wc -l)
  duplicated=$(( $(cut -d' ' -f1 "$work/after" "$work/left" | sort | uniq -d | wc -l) ))
  moved=0
  for line in "$work/line1" "$work/line2"; do
    n=$(sed -n 's/^folders: moved \([0-9]*\) files\{0,1\} .*/\1/p' "$line")
    moved=$((moved + ${n:-0}))
  done
  lines=true
  [ "$moved" = "$(wc -l <"$work/after")" ] || lines=false
  grep -q 'left in place' "$work/line1" "$work/line2" && lines=false
  [ "$(cat "$work/line1" "$work/line2" | wc -l)" = 1 ] || lines=false
  echo "race $round: $(wc -l <"$work/before") files, lost $lost, duplicated $duplicated, the copies' lines true: $lines"
  lostTotal=$((lostTotal + lost))
  duplicatedTotal=$((duplicatedTotal + duplicated))
  [ "$lines" = true ] || falseLines=$((falseLines + 1))
done
echo "races: $rounds, files lost $lostTotal, duplicated $duplicatedTotal, rounds with a false line $falseLines"
[ "$lostTotal" = 0 ] && [ "$duplicatedTotal" = 0 ] && [ "$falseLines" = 0 ] || failed=1

partials=0
for tenth in 1 2 3 4 5 6 7 8 9; do
  freshHome
  head -c $((bigMb << 20)) /dev/urandom >"$old/big.bin"
  echo small >"$old/schedule.json"
  want=$(sha256sum <"$old/big.bin" | cut -d' ' -f1)
  goal=$(((bigMb << 20) * tenth / 10))
  "${inHome[@]}" >/dev/null 2>&1 &
  mover=$!
  size=0
  while [ "$size" -lt "$goal" ] && kill -0 "$mover" 2>/dev/null; do
    size=$(stat -c %s "$data"/big.bin "$data"/.dioravel-move-* 2>/dev/null | sort -n | tail -n 1 || true)
    size=${size:-0}
  done
  kill -KILL "$mover" 2>/dev/null || true
  wait "$mover" 2>/dev/null || true
  state="nothing under its name"
  if [ -e "$data/big.bin" ]; then
    [ "$(sha256sum <"$data/big.bin" | cut -d' ' -f1)" = "$want" ] && state="the whole file" || state="A PART"
  fi
  "${inHome[@]}" >/dev/null 2>&1 || true
  after="no file"
  [ -e "$data/big.bin" ] && { [ "$(sha256sum <"$data/big.bin" | cut -d' ' -f1)" = "$want" ] && after="the whole file" || after="A PART"; }
  [ -e "$old/big.bin" ] && after="$after, the original still in the old folder"
  temporaries=$(find "$data" -name '.dioravel-move-*' | wc -l)
  echo "kill at $((tenth * 10))% (copied $((size >> 20)) of $bigMb MB): $state; after the next start: $after, $temporaries temporaries"
  case "$state$after" in *"A PART"*) partials=$((partials + 1)) ;; esac
  [ "$temporaries" = 0 ] && [ ! -e "$old/big.bin" ] || failed=1
done
echo "kills: 9, a part of the file under its name $partials times"
[ "$partials" = 0 ] || failed=1
exit "$failed"
