#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Velmor needs.
# Safe to run repeatedly: it returns at once when everything is present.
set -euo pipefail

packages=(
  cmake g++ make pkg-config lld
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libplist-utils
  libxml2-dev libxml2-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-feedparser python3-oauthlib
  qtkeychain-qt6-dev libsecret-1-0 dbus gnome-keyring libsecret-tools python3-dbus
  libcurl4-openssl-dev vsftpd openssl curl
  libsodium-dev libssl-dev python3-cryptography
  libssh2-1-dev openssh-server python3-asyncssh
  apache2 apache2-utils
  qt6-image-formats-plugins libgif-dev qt6-svg-dev
  qt6-webengine-dev qt6-networkauth-dev
  xvfb xauth
  rsync xdg-utils desktop-file-utils shared-mime-info dunst
  libhunspell-dev hunspell-en-us
  libcmark-gfm-dev libcmark-gfm-extensions-dev cmark-gfm
  libtag1-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg sox python3-mutagen
  libzip-dev zip
)

# The SFTP tests log in by password to a local sshd, which needs a system account. It stays locked: the
# test fixture gives it a random password for one run and locks it again afterwards.
sftp_test_user=velmor-sftp-test

# The S3 tests run s3rver, pinned with its lock file; Node and npm come with the machine.
s3_test_server="$(dirname "$0")/../tests/s3"
if [ ! -e "$s3_test_server/node_modules/s3rver/bin/s3rver.js" ]; then
  (cd "$s3_test_server" && npm ci --no-audit --no-fund --loglevel=error)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
user_missing=0
id -u "$sftp_test_user" >/dev/null 2>&1 || user_missing=1
[ ${#missing[@]} -eq 0 ] && [ $user_missing -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -ne 0 ]; then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
if [ $user_missing -eq 1 ]; then
  $sudo useradd --create-home --shell /bin/bash "$sftp_test_user"
  $sudo passwd --lock "$sftp_test_user" >/dev/null
fi
