#!/bin/sh
# Runs a test program against a real gnome-keyring on a private session bus:
#   run-with-keyring.sh [--locked] PROGRAM [ARGUMENTS...]
# Each run gets a fresh folder, a new bus and an unlocked "login" keyring made without a prompt; nothing of
# the user's own session, display or keyring is seen. The daemon ends with the bus. With --locked nothing
# unlocks the keyring: the bus starts gnome-keyring on demand, which finds no one to ask for a password.
set -eu

locked=0
if [ "${1:-}" = --locked ]; then
    locked=1
    shift
fi

program=$1
shift

for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$0: $tool is missing; scripts/install-deps.sh installs it" >&2
        exit 1
    fi
done

T=$(mktemp -d "${TMPDIR:-/tmp}/velmor-keyring.XXXXXX")
trap 'rm -rf "$T"' EXIT
export T locked VELMOR_TEST_SECRET_SERVICE=1
# A desktop session's variables would point the daemon and the program at the user's own bus and keyrings.
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME \
      GNOME_KEYRING_CONTROL
# The bus hands its own environment to the services it starts on demand: they too must keep to $T.
export HOME="$T/home"
mkdir -p "$HOME"

# --unlock reads the password from standard input, so it needs no terminal.
dbus-run-session -- sh -c '
  export HOME=$T/home XDG_RUNTIME_DIR=$T/run; mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  [ "$locked" = 1 ] || printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$0" "$@"' "$program" "$@"
