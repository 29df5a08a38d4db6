#!/usr/bin/env bash
# Runs one test binary with a fresh temporary HOME, under C.UTF-8 (unless
# QUILLERY_TEST_LOCALE names another locale), and with
# --xvfb inside its own X server.
set -u
xvfb=0
if [ "${1:-}" = "--xvfb" ]; then xvfb=1; shift; fi

home=$(mktemp -d "${TMPDIR:-/tmp}/quillery-test-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/.runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# QUILLERY_TEST_LOCALE runs the binary under another locale, such as C.
export LANG="${QUILLERY_TEST_LOCALE:-C.UTF-8}"
export LC_ALL="${QUILLERY_TEST_LOCALE:-C.UTF-8}"
unset XDG_DOCUMENTS_DIR

if [ "$xvfb" = 1 ]; then
  # No session bus or accessibility bus in a test run.
  export NO_AT_BRIDGE=1
  export GTK_A11Y=none
  # QUILLERY_XVFB_DISPLAY fixes the server's number, for runs started side by side.
  if [ -n "${QUILLERY_XVFB_DISPLAY:-}" ]; then
    exec xvfb-run -n "$QUILLERY_XVFB_DISPLAY" -s "-screen 0 1280x1024x24" "$@"
  fi
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
exec "$@"
