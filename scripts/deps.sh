#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quillo need.
# Idempotent: only missing packages are installed, from Debian's archive alone.
set -euo pipefail

packages=(
  g++ cmake make pkg-config python3 openssl ca-certificates
  libexpat1-dev libssl-dev libcrypt-dev libsqlite3-dev
  qt6-base-dev libgl-dev libcanberra-dev libsecret-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format clang-tidy
  dpkg-dev desktop-file-utils appstream
  prosody lua-sec
  xvfb xauth fonts-dejavu-core dbus qt6-translations-l10n
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
# The packaged Prosody starts a system-wide service; the tests run their own servers.
if command -v systemctl >/dev/null && systemctl is-active --quiet prosody 2>/dev/null; then
  "${sudo[@]}" systemctl stop prosody || true
fi
