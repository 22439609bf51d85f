#!/usr/bin/env bash
# The desktop entry validates, and installed into private XDG folders as scripts/run.sh installs it, the
# desktop's own tools name it the handler of "x-velmor" links and of ".vllibrary" documents.
set -euo pipefail
resources="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_DATA_DIRS="$home/none"
export HOME="$home" XDG_CURRENT_DESKTOP=X-Generic
unset DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID

desktop-file-validate --no-hints "$resources/com.kestrevane.Velmor.desktop"
"$resources/../scripts/install-desktop-entry.sh" "$resources"

fail() { echo "$1" >&2; exit 1; }
for scheme in x-velmor x-velmor-tw; do
  answer="$(xdg-mime query default "x-scheme-handler/$scheme")"
  [ "$answer" = com.kestrevane.Velmor.desktop ] || fail "x-scheme-handler/$scheme: '$answer'"
done
grep -q ':application/x-velmor-library:\*\.vllibrary$' "$XDG_DATA_HOME/mime/globs2" || fail "no *.vllibrary glob"
answer="$(xdg-mime query default application/x-velmor-library)"
[ "$answer" = com.kestrevane.Velmor.desktop ] || fail "application/x-velmor-library: '$answer'"
