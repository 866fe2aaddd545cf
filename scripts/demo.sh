#!/usr/bin/env bash
# The main job on a fresh machine: installs the packages, builds, registers the five control
# libraries in a private registry, starts the sample service on loopback and shows the demo
# pages, one per control: in a window where an X display is given (DISPLAY), else as PNG
# pictures.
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
# Without a sound card the sounds are silent; the dummy driver keeps the audio library quiet.
[ -e /dev/snd ] || export SDL_AUDIODRIVER=dummy

# Everything the demo writes stays in its folder: registry, the client's drive, pictures.
export BADUK_REGISTRY="$out/registry.db"
export BADUK_DRIVE_C="$out/drive_c"
mkdir -p "$BADUK_DRIVE_C"
for lib in mentorview askgrid tempotrial dawnpuzzle relaykit; do
  "$bin/host/pagehost" register "$(find "$bin/controls" -name "$lib.so" | head -n1)"
done

# The daily problem's page names its whole address, so the service takes the default port.
"$bin/service/baduk_service" --port 8080 >"$out/service.log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^listening on ' "$out/service.log" && break; sleep 0.05; done
if ! grep -q '^listening on ' "$out/service.log"; then
  echo "demo: the sample service did not start on port 8080 (is the port taken?):" >&2
  cat "$out/service.log" >&2
  exit 1
fi
export BADUK_SERVICE_URL=http://127.0.0.1:8080
echo "demo: sample service at $BADUK_SERVICE_URL"

# One page per control. In a window each stays until it is closed, then the next opens.
mkdir -p "$out/pictures"
mode=(--png "$out/pictures")
if [ -n "${DISPLAY:-}" ]; then
  echo "demo: showing each control's page in a window; close it to go on"
  mode+=(--window)
fi
for page in mentorview askgrid tempotrial dawnpuzzle relaykit; do
  echo "demo: $page"
  "$bin/host/pagehost" "demo/$page.html" "${mode[@]}"
done
[ -n "${DISPLAY:-}" ] || echo "demo: no display; the pages' pictures are in $out/pictures"
