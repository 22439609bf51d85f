#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Velmor needs.
# Safe to run repeatedly: it returns at once when everything is present.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libplist-utils
  libxml2-dev libxml2-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-feedparser
  qtkeychain-qt6-dev libsecret-1-0 dbus gnome-keyring libsecret-tools python3-dbus
  libcurl4-openssl-dev vsftpd openssl curl
  apache2 apache2-utils
  qt6-image-formats-plugins libgif-dev qt6-svg-dev
  xvfb xauth
  libcmark-gfm-dev libcmark-gfm-extensions-dev cmark-gfm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
