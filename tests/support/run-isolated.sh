#!/usr/bin/env bash
# Runs one test binary with a fresh temporary HOME, under C.UTF-8 (unless
# QUILLERY_TEST_LOCALE names another locale), and with
# --xvfb inside its own X server; --xvfb --wm also runs a window manager
# (openbox) on that server, for the tests of focus and stacking that only
# hold where windows are managed. Without openbox the run is skipped (77).
set -u
xvfb=0
wm=0
if [ "${1:-}" = "--xvfb" ]; then xvfb=1; shift; fi
if [ "$xvfb" = 1 ] && [ "${1:-}" = "--wm" ]; then wm=1; shift; fi
if [ "$wm" = 1 ] && ! command -v openbox >/dev/null 2>&1; then
  echo "run-isolated: openbox is not installed; the run needs a window manager" >&2
  exit 77
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/quillery-test-home.XXXXXX")
server=""
manager=""
cleanup() {
  if [ -n "$manager" ]; then
    kill "$manager" 2>/dev/null
    wait "$manager" 2>/dev/null
  fi
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$home"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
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
  # The server takes a free display number itself and writes it out once it
  # accepts clients: runs started side by side, from this build or from
  # another one on the machine, never take the same number, as two runs
  # that each looked up a free number first (or were given a fixed one) could.
  # The server takes every cookie of its authority file, whatever display
  # an entry names; the entry for its own number is added once it is known.
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  export XAUTHORITY="$home/.Xauthority"
  : >"$XAUTHORITY"
  xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$XAUTHORITY" 3>"$home/.display" \
    >"$home/.xvfb.log" 2>&1 &
  server=$!
  display=""
  for _ in $(seq 1 600); do
    display=$(head -n 1 "$home/.display" 2>/dev/null)
    [ -n "$display" ] && break
    if ! kill -0 "$server" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [ -z "$display" ]; then
    echo "run-isolated: the X server did not start:" >&2
    cat "$home/.xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$display"
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
  if [ "$wm" = 1 ]; then
    # The manager runs its start-up command once it manages the screen; the
    # tests start after that, so their first window is already managed.
    openbox --sm-disable --startup "touch $home/.wm-ready" \
      >"$home/.wm.log" 2>&1 &
    manager=$!
    for _ in $(seq 1 600); do
      [ -e "$home/.wm-ready" ] && break
      if ! kill -0 "$manager" 2>/dev/null; then break; fi
      sleep 0.05
    done
    if [ ! -e "$home/.wm-ready" ]; then
      echo "run-isolated: the window manager did not start:" >&2
      cat "$home/.wm.log" >&2
      exit 1
    fi
  fi
  "$@"
  exit $?
fi
exec "$@"
