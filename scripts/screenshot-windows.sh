#!/usr/bin/env bash
# Takes the README's picture of the Windows program: vardex.exe under Wine, in a Wine virtual
# desktop on a virtual display, with the same loopback servers as the Linux picture (the monitor
# pings every listed server). Uses the program tests' Wine prefix: not while they run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-windows-debian.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target vardex store_tool

build=$PWD/build-windows
prefix=$build/wine-prefix-desktop
session=(tests/wine/desktop_session.sh "$(command -v wine)" "$(command -v wineserver)" "$prefix")
demo=$(mktemp -d)
trap '"${session[@]}" stop; rm -rf "$demo"' EXIT
"${session[@]}" start
# shellcheck disable=SC1091
. "$prefix.session"
export DISPLAY LC_ALL=C.UTF-8 WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

cp "$build/src/win32/vardex.exe" "$demo/"
printf '%s\r\n' \
  '127.0.0.1|3389|Administrator|pw1|本机 Windows 测试|Web' \
  '127.0.0.2|3389|Administrator|pw2|网站前端 01|Web' \
  '127.0.0.3|3390|admin|pw3|数据库主库|DB' \
  '127.0.0.4|3390|admin|pw4|数据库从库|DB' \
  '127.0.0.5|3389|ops||邮件服务器|Mail' \
  '127.0.0.6|13389|运维|pw6|机房跳板机|' \
  '#Start:2' '#x:' '#y:' '#LoadinPass:<>' |
  iconv -f UTF-8 -t GBK >"$demo/plaintext"
wine "$build/tests/store_tool.exe" encipher "Z:$demo/ms.ini" "Z:$demo/plaintext"
printf '[组合框]\r\n组合框1=所有分组<|>0<||>Web<|>0<||>DB<|>0<||>Mail<|>0<||>0<|>所有分组\r\n' |
  iconv -f UTF-8 -t GBK >"$demo/fz.ini"

VARDEX_CONTROL_LOG=$demo/controls.log wine "$demo/vardex.exe" &
for _ in $(seq 200); do
  grep -q '^shown	MainWindow$' "$demo/controls.log" 2>/dev/null && break
  sleep 0.1
done
read -r x y w h < <(grep -P '^frame\tMainWindow\t' "$demo/controls.log" | tail -n 1 | cut -f 3-)
# A click on the caption makes it the active window, as a window one works in looks.
xdotool mousemove $((x + w / 2)) $((y + 8)) click 1
sleep 2  # the first monitor pass
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$PWD/docs/main-window-windows.png"
echo "docs/main-window-windows.png"
