#!/usr/bin/env bash
# Starts or stops the display and the Wine session that the program tests drive vardex.exe in:
# a virtual X display (Xvfb), and a prefix of its own whose programs all run in one Wine virtual
# desktop, where clicks and focus are as reliable as on Windows, with its wineserver kept
# running. The display's number and its server's process go to PREFIX.session for the tests.
# VARDEX_DESKTOP_SIZE (WIDTHxHEIGHT) sets the desktop's size.
set -euo pipefail
usage="usage: desktop_session.sh WINE WINESERVER PREFIX start|stop"
[ $# -eq 4 ] || { echo "$usage" >&2; exit 2; }
wine=$1 wineserver=$2 prefix=$3
here=$(dirname "$0")
size=${VARDEX_DESKTOP_SIZE:-1280x1024}  # room for the main window at 150 %

export LC_ALL=C.UTF-8 WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop() {
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
  if [ -f "$prefix.session" ]; then
    # shellcheck disable=SC1090
    . "$prefix.session"
    kill "$XVFB_PID" 2>/dev/null || true
    rm -f "$prefix.session"
  fi
}
case $4 in
  start)
    stop  # what an interrupted run left
    # Without a display server the program tests say that they are skipped.
    command -v Xvfb >/dev/null || { echo "no Xvfb (Debian package xvfb)"; exit 0; }
    # Xvfb picks a free display and writes its number; it outlives this script, detached
    # from its output so that ctest does not wait for it.
    number_file=$(mktemp)
    setsid Xvfb -displayfd 3 -screen 0 ${size}x24 -nolisten tcp 3>"$number_file" \
      </dev/null >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -s "$number_file" ] && break
      sleep 0.1
    done
    number=$(tr -d '\n' <"$number_file")
    rm -f "$number_file"
    [ -n "$number" ] || { kill "$xvfb_pid" 2>/dev/null; echo "Xvfb did not start" >&2; exit 1; }
    printf 'DISPLAY=:%s\nXVFB_PID=%s\n' "$number" "$xvfb_pid" >"$prefix.session"
    export DISPLAY=:$number
    "$here/prefix_setup.sh" "$wine" "$wineserver" "$prefix" --desktop="$size"
    echo "Wine desktop session in $prefix on display :$number"
    ;;
  stop)
    stop
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac
