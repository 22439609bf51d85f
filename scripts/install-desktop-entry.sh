#!/usr/bin/env bash
# Installs Velmor's desktop entry and its MIME package into the user's XDG data folder, so that the
# desktop opens "x-velmor" links, ".vllibrary" documents and feed files with it. Argument: the folder
# holding the two files (the repository's resources/ unless given).
set -euo pipefail
resources="${1:-$(dirname "$0")/../resources}"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$data/applications" "$data/mime/packages"
install -m 644 "$resources/com.kestrevane.Velmor.desktop" "$data/applications/"
install -m 644 "$resources/com.kestrevane.Velmor.xml" "$data/mime/packages/"
update-desktop-database "$data/applications"
update-mime-database "$data/mime"
