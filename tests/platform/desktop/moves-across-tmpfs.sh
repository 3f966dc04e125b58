#!/usr/bin/env bash
# Runs the moves onto another file system against a real one: a tmpfs mounted here (as root, or
# as root of a user namespace of its own), so that none of those cases is skipped. The moves start
# on the tests' own folder; a file saved over, grown or moved by another running copy during the
# copy must stay where it is, and a 2 GB sparse file must arrive sparse.
# Usage: tests/platform/desktop/moves-across-tmpfs.sh [build folder, default build/default]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build="${1:-build/default}"
tests="$build/bin/platform_desktop_tests"
if [ ! -x "$tests" ]; then
  echo "moves-across-tmpfs: $tests is not built" >&2
  exit 1
fi
if [ "$(id -u)" != 0 ] && [ -z "${DIORAVEL_IN_NAMESPACE:-}" ]; then
  if unshare -rm true 2>/dev/null; then
    DIORAVEL_IN_NAMESPACE=1 exec unshare -rm "$0" "$@"
  fi
  echo "moves-across-tmpfs: skipped: not root, and this system allows no user namespace to mount a tmpfs in"
  exit 0
fi
mountPoint="$(mktemp -d)"
trap 'umount "$mountPoint" 2>/dev/null || true; rmdir "$mountPoint"' EXIT
if ! mount -t tmpfs -o size=64m dioravel-moves "$mountPoint"; then
  echo "moves-across-tmpfs: skipped: this system lets no tmpfs be mounted here; the suite's faked second file system still ran"
  exit 0
fi
output="$(DIORAVEL_TEST_SECOND_FS="$mountPoint" "$tests" --gtest_filter='SafeMoveAcross.*' 2>&1)" || {
  echo "$output"
  exit 1
}
echo "$output" | tail -n 3
if grep -q 'SKIPPED' <<<"$output"; then
  echo "$output" | grep 'SKIPPED'
  echo "moves-across-tmpfs: a case was skipped although a tmpfs was mounted" >&2
  exit 1
fi
