#!/usr/bin/env bash
# Every help anchor the program opens has its page in the help book: the anchors are collected from the
# sources that open help pages (string literals of the anchor form) and from the help arguments of the sheets
# and panels that take one.
set -euo pipefail
root="$1"
# Literals of those sources that are no anchors: an object name of Qt's message box.
not_anchors='^(qt_msgbox_informativelabel)$'
anchors="$({
  grep -rlE 'openHelpAnchor|helpAnchor|HelpAnchor' "$root/src" | grep -v '/platform/VLHelp\.' |
    xargs grep -ohE '"[a-z0-9]+(_[a-z0-9]+)+"|"ack"'
  grep -rhE -A1 ': *(VLFeedAddressSheet|VLServerOptionsPanel)\(' "$root/src" | grep -ohE 'QStringLiteral\("[a-z0-9_]+"\)' |
    grep -ohE '"[a-z0-9_]+"'
} | tr -d '"' | sort -u | grep -vE "$not_anchors")"
missing=0
for anchor in $anchors; do
  if [ ! -s "$root/resources/help/$anchor.html" ]; then
    echo "no help page for the anchor \"$anchor\"" >&2
    missing=1
  fi
done
for anchor in whats_new podcast_tutorial ack; do
  grep -qx "$anchor" <<<"$anchors" || { echo "the anchor \"$anchor\" is not opened" >&2; missing=1; }
done
exit $missing
