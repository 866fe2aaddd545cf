#!/usr/bin/env bash
# The whole test run on a fresh machine: packages, both builds, every test (the sanitizer
# build also runs each fuzz target briefly). CTest's summary of the last build closes it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# The window tests need an X display; start a private one when none is set.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=:77
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X77 ] && break; sleep 0.1; done
fi

jobs=$(nproc)
status=0
for preset in default asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
ctest --preset default -j "$jobs" || status=1
ctest --preset asan -j "$jobs" || status=1
exit $status
