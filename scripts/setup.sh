#!/usr/bin/env bash
# Installs every Debian package the project builds, tests or runs with. Idempotent: quiet
# and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libjpeg62-turbo-dev libpng-dev libfreetype-dev libfontconfig-dev
  fonts-nanum fonts-nanum-coding fonts-liberation2 fonts-dejavu-core
  libsqlite3-dev libsdl2-dev libx11-dev xvfb xauth libcpp-httplib-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
