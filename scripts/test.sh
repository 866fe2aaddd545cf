#!/usr/bin/env bash
# The whole test run on a fresh machine: packages, both builds, every test (the sanitizer
# build also runs each fuzz target briefly). CTest's summary of the last build closes it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# The window tests need an X display; start a private one on a free number when none is set.
# -noreset: the server must not restart between tests when the last window closes.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  n=77
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi
# The display tests must run, not skip, wherever this script has a display to give them.
[ -n "${DISPLAY:-}" ] && export BADUK_REQUIRE_DISPLAY=1

jobs=$(nproc)
status=0
for preset in default asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
ctest --preset default -j "$jobs" || status=1
ctest --preset asan -j "$jobs" || status=1
exit $status
