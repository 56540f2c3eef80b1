#!/usr/bin/env bash
# Takes the README's pictures of the Windows program: vardex.exe under Wine, in a Wine virtual
# desktop on a virtual display, with the same loopback servers as the Linux pictures (the
# monitor pings every listed server): at 100 %, 150 % and 200 %, and maximised.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-windows-debian.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target vardex store_tool

build=$PWD/build-windows
prefix=$build/wine-prefix-screenshots
# Room for the window at 200 %; the maximised picture fills it.
export VARDEX_DESKTOP_SIZE=1600x1200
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

# One picture of the main window: at dpi, maximised or not.
picture() {  # name dpi maximised
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$2" /f >/dev/null 2>&1
  : >"$demo/controls.log"
  VARDEX_CONTROL_LOG=$demo/controls.log wine "$demo/vardex.exe" &
  local program=$! x y w h
  for _ in $(seq 200); do
    grep -q '^shown	MainWindow$' "$demo/controls.log" 2>/dev/null && break
    sleep 0.1
  done
  read -r x y w h < <(grep -P '^frame\tMainWindow\t' "$demo/controls.log" | tail -n 1 | cut -f 3-)
  # A click on the caption makes it the active window, as a window one works in looks; two
  # maximise it.
  xdotool mousemove $((x + w / 2)) $((y + 8)) click --repeat "$([ "$3" = yes ] && echo 2 || echo 1)" \
    --delay 80 1
  sleep 2  # the first monitor pass
  read -r x y w h < <(grep -P '^frame\tMainWindow\t' "$demo/controls.log" | tail -n 1 | cut -f 3-)
  if [ "$3" = yes ]; then  # the frame lies beyond the desktop's edges
    read -r w h < <(xdotool getdisplaygeometry)
    x=0 y=0
  fi
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$PWD/docs/$1"
  kill "$program"
  wait "$program" 2>/dev/null || true
  echo "docs/$1"
}
picture main-window-windows.png 96 no
picture main-window-windows-150.png 144 no
picture main-window-windows-200.png 192 no
picture main-window-windows-large.png 96 yes
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
