#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary prefix puts every file in its
# place, the desktop entry and the AppStream data are valid, `vardex --version` answers, and the
# program started from a read-only prefix with a fresh HOME keeps a server added through its
# window in $XDG_DATA_HOME/vardex/ms.ini. Run as: install.sh <build folder> <store_tool>
set -euo pipefail
build=$1
store_tool=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/vardex share/applications/org.vardex.Vardex.desktop \
    share/metainfo/org.vardex.Vardex.metainfo.xml share/man/man1/vardex.1.gz \
    share/icons/hicolor/scalable/apps/vardex.svg share/doc/vardex/README.md; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
for size in 16 24 32 48 64 128 256; do
  [ "$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/vardex.png")" = \
    "${size}x$size" ] || fail "no ${size}x$size icon"
done
desktop-file-validate "$prefix/share/applications/org.vardex.Vardex.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.vardex.Vardex.metainfo.xml" >/dev/null
man -l "$prefix/share/man/man1/vardex.1.gz" >/dev/null 2>&1 || fail "the manual page does not read"
[[ "$("$prefix/bin/vardex" --version)" == "Vardex "* ]] || fail "--version"
"$prefix/bin/vardex" --help | grep -q '^Usage: vardex' || fail "--help"

echo "started from the prefix, which this user may write to: the data still goes to HOME"
home=$work/writer
mkdir -p "$home"
HOME=$home XDG_DATA_HOME= "$prefix/bin/vardex" &
pid=$!
[ -n "$(timeout 20 xdotool search --sync --onlyvisible --name '^Vardex$' | head -n 1)" ] ||
  fail "no main window"
kill -TERM "$pid"
wait "$pid" || fail "exit code $?"
[ -f "$home/.local/share/vardex/ms.ini" ] || fail "no ms.ini in ~/.local/share/vardex"
[ ! -e "$prefix/bin/ms.ini" ] || fail "an installed copy wrote beside itself"

echo "started from a read-only prefix with a fresh HOME"
if ! unshare -m true 2>/dev/null; then
  echo "skipped: no mount namespace here for a read-only prefix"
  exit 77
fi
home=$work/home
mkdir -p "$home"
# The prefix is read-only in a mount namespace of its own, as for a user under /usr.
HOME=$home XDG_DATA_HOME=$home/data unshare -m sh -c '
  mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" && exec "$1/bin/vardex"' _ "$prefix" &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vardex$' | head -n 1)
[ -n "$window" ] || fail "no main window"
xdotool mousemove --window "$window" 642 426 click 1  # 添加
editor=$(timeout 20 xdotool search --sync --onlyvisible --name '^添加服务器列表$' | head -n 1)
[ -n "$editor" ] || fail "no editor"
xdotool windowfocus --sync "$editor" key Return  # its confirm button, with the defaults
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --name '^添加服务器列表$' 2>/dev/null)" ] && break
  sleep 0.1
done
kill -TERM "$pid"
wait "$pid" || fail "exit code $?"
"$store_tool" decipher "$home/data/vardex/ms.ini" | grep -q '^127.0.0.1|3389|Administrator|' ||
  fail "the server added is not in \$XDG_DATA_HOME/vardex/ms.ini"
[ -z "$(ls "$prefix/bin" | grep -v '^vardex$')" ] || fail "the program wrote beside itself"
echo "all passed"
