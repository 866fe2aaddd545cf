#!/usr/bin/env bash
# Writes PNG pictures of sample positions for every control's board look and size:
# scripts/board-pictures.sh [OUTPUT_DIR]   (default: build/board-pictures)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/board-pictures}")
mkdir -p "$out"
cmake --preset default >/dev/null
cmake --build --preset default --target baduk_assets GoPBUnit_pictures_test
(cd build/default/board && BADUK_BOARD_PICTURES="$out" ./GoPBUnit_pictures_test >/dev/null)
ls "$out"/*.png
