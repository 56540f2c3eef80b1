#!/usr/bin/env bash
# Takes the README's screenshots: Vardex with a few loopback servers (the monitor pings every
# listed server, so the demo list holds only 127.0.0.0/8 addresses) on a virtual display, at
# 100 %, 150 % and 200 % scale and made as large as the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vardex store_tool

demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
cp build/src/qt/vardex "$demo/"
printf '%s\r\n' \
  '127.0.0.1|3389|Administrator|pw1|本机 Windows 测试|Web' \
  '127.0.0.2|3389|Administrator|pw2|网站前端 01|Web' \
  '127.0.0.3|3390|admin|pw3|数据库主库|DB' \
  '127.0.0.4|3390|admin|pw4|数据库从库|DB' \
  '127.0.0.5|3389|ops||邮件服务器|Mail' \
  '127.0.0.6|13389|运维|pw6|机房跳板机|' \
  '#Start:2' '#x:' '#y:' '#LoadinPass:<>' |
  iconv -f UTF-8 -t GBK | build/tests/store_tool encipher "$demo/ms.ini"
printf '[组合框]\r\n组合框1=所有分组<|>0<||>Web<|>0<||>DB<|>0<||>Mail<|>0<||>0<|>所有分组\r\n' |
  iconv -f UTF-8 -t GBK >"$demo/fz.ini"

shoot() {  # scale, size or "", picture
  xvfb-run -a -s "-screen 0 1600x1200x24" env QT_SCALE_FACTOR="$1" bash -c '
    "$1/vardex" & pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Vardex$" | head -n 1)
    if [ -n "$2" ]; then xdotool windowmove "$window" 0 0 windowsize "$window" $2; fi
    sleep 2  # the first monitor pass
    import -window "$window" "$3"
    kill -TERM "$pid"; wait "$pid"
  ' _ "$demo" "$2" "$PWD/docs/$3"
  echo "docs/$3"
}
shoot 1 "" main-window.png
shoot 1.5 "" main-window-150.png
shoot 2 "" main-window-200.png
shoot 1 "1280 960" main-window-large.png
