#!/usr/bin/env bash
# Long fuzz runs: scripts/fuzz.sh [SECONDS] [TARGET...]; every target by default.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}; shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(cd fuzz && ls *_fuzz.cpp 2>/dev/null | sed 's/\.cpp$//')
for t in "${targets[@]}"; do
  work=build/fuzz/fuzz/$t.long; mkdir -p "$work"
  echo "fuzz: $t for ${seconds}s"
  build/fuzz/fuzz/$t -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$work" "fuzz/corpus/$t"
done
