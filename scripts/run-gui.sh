#!/usr/bin/env bash
# Starts the desktop tool when a display is available.  Without one it says
# so and runs the command-line example instead, so it never hangs or fails
# for want of a display.  Expects a build in build/ (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/bin}
EXAMPLE=examples/book/book.xml

# True when a display the tool can open is there: a Wayland socket Qt has a
# plugin for, a local X server's socket, or a remote X display (ssh -X).
display_available() {
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    local socket=$WAYLAND_DISPLAY
    [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$socket
    if [ -S "$socket" ] && compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland*.so" >/dev/null; then
      return 0
    fi
  fi
  [ -n "${DISPLAY:-}" ] || return 1
  case $DISPLAY in
    :* | unix:*)
      local number=${DISPLAY#*:}
      number=${number%%.*}
      [ -S "/tmp/.X11-unix/X$number" ]
      ;;
    *) return 0 ;;
  esac
}

if [ -x "$BIN/xml2quillet" ] && display_available; then
  echo "Starting the desktop tool; File, Open (F3) and $EXAMPLE show the example book."
  exec "$BIN/xml2quillet"
fi

if [ -x "$BIN/xml2quillet" ]; then
  echo "No display is available, so the desktop tool cannot start; running the command-line example instead:"
else
  echo "The desktop tool is not built (Qt 6 missing?); running the command-line example instead:"
fi
echo "\$ $BIN/xml2quillet-cli check --list $EXAMPLE"
exec "$BIN/xml2quillet-cli" check --list "$EXAMPLE"
