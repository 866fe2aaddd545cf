#!/usr/bin/env bash
# Installs every Debian package the project builds, tests or runs with. Idempotent: quiet
# and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build clang lld pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libjpeg62-turbo-dev libpng-dev libfreetype-dev libfontconfig-dev
  fonts-nanum fonts-nanum-coding fonts-liberation2 fonts-dejavu-core
  libsqlite3-dev libsdl2-dev libx11-dev xvfb xauth libcpp-httplib-dev duktape-dev
)

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

install() {
  [ $# -eq 0 ] && return 0
  local run=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup: these packages are missing and this user cannot install them:" >&2
      echo "  apt-get install --no-install-recommends $*" >&2
      echo "setup: run that as root, then run this script again." >&2
      exit 1
    fi
    run=(sudo)
  fi
  echo "setup: installing $*"
  export DEBIAN_FRONTEND=noninteractive
  "${run[@]}" apt-get update -qq
  "${run[@]}" apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

mapfile -t missing < <(missing_of "${packages[@]}")
install "${missing[@]}"

# The sanitizer and fuzzer runtimes must match the clang that is installed.
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n1)
if [ -z "$clang_major" ]; then
  echo "setup: cannot tell the version of the installed clang" >&2
  exit 1
fi
mapfile -t missing < <(missing_of "libclang-rt-$clang_major-dev")
install "${missing[@]}"
