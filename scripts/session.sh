#!/usr/bin/env bash
# Runs a command inside its own D-Bus session with an unlocked keyring, so the app can keep the
# PIN in the system keychain (Secret Service) on a machine without a desktop.
set -euo pipefail

if [ -z "${ORVANI_IN_SESSION:-}" ]; then
  export ORVANI_IN_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

# A throw-away keyring password: the keyring lives only as long as this session's home.
eval "$(printf 'orvani-session' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
exec "$@"
