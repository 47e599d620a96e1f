#!/usr/bin/env bash
# Runs a command inside its own D-Bus session with an unlocked keyring, so the app can keep the
# PIN in the system keychain (Secret Service) on a machine without a desktop. The keyring is a
# throw-away one in a folder of its own, gone when the command ends.
set -euo pipefail

if [ -z "${ORVANI_IN_SESSION:-}" ]; then
  export ORVANI_IN_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

keyrings=$(mktemp -d)
trap 'rm -rf "$keyrings"' EXIT
mkdir -p "$keyrings/keyrings"
# The login keyring is the default one, so storing a secret never asks for a new keyring.
echo login >"$keyrings/keyrings/default"
eval "$(printf 'orvani-session' | XDG_DATA_HOME="$keyrings" gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
export GNOME_KEYRING_CONTROL
"$@"
