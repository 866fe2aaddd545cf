#!/usr/bin/env bash
# The main job on a fresh machine: installs the packages, builds, registers the five control
# libraries in a private registry, starts the sample service on loopback and shows the demo
# page: in a window where an X display is given (DISPLAY), else as PNG pictures.
#
#   bash scripts/demo.sh [FOLDER]    FOLDER (default build/demo) receives the registry, the
#                                    service's log and, headless, the pictures
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(mkdir -p "${1:-build/demo}" && cd "${1:-build/demo}" && pwd)"

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
bin="$PWD/build/default"

# Everything the demo writes stays in its folder: registry, the client's drive, pictures.
export BADUK_REGISTRY="$out/registry.db"
export BADUK_DRIVE_C="$out/drive_c"
mkdir -p "$BADUK_DRIVE_C"
for lib in mentorview askgrid tempotrial dawnpuzzle relaykit; do
  "$bin/host/pagehost" register "$(find "$bin/controls" -name "$lib.so" | head -n1)"
done

"$bin/service/baduk_service" >"$out/service.log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^listening on ' "$out/service.log" && break; sleep 0.05; done
BADUK_SERVICE_URL="$(sed -n 's/^listening on //p' "$out/service.log")"
[ -n "$BADUK_SERVICE_URL" ] || { echo "demo: the sample service did not start" >&2; exit 1; }
export BADUK_SERVICE_URL
echo "demo: sample service at $BADUK_SERVICE_URL"

if [ -n "${DISPLAY:-}" ]; then
  echo "demo: showing the page in a window; close it to end"
  "$bin/host/pagehost" demo/index.html --window
else
  mkdir -p "$out/pictures"
  "$bin/host/pagehost" demo/index.html --png "$out/pictures"
  echo "demo: no display; the page's pictures are in $out/pictures"
fi
