#!/usr/bin/env bash
# Makes a Wine prefix in which the program's windows look as on Windows, and starts its
# wineserver, which stays up: the dialog fonts ("MS Shell Dlg", "MS Shell Dlg 2") become the
# Chinese font, or every caption shows boxes; Marlett draws the caption buttons, which show
# letters without it. With --desktop=WIDTHxHEIGHT every program in the prefix runs in one
# virtual desktop of that size. A prefix is either kind for good: desktop and bare runs are not
# mixed in one.
# Run as: prefix_setup.sh WINE WINESERVER PREFIX [--desktop=WIDTHxHEIGHT]
set -euo pipefail
usage="usage: prefix_setup.sh WINE WINESERVER PREFIX [--desktop=WIDTHxHEIGHT]"
[ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
wine=$1 wineserver=$2 prefix=$3 size=
case ${4:-} in
  --desktop=*) size=${4#--desktop=} ;;
  "") ;;
  *) echo "$usage" >&2; exit 2 ;;
esac

export LC_ALL=C.UTF-8 WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
# Wine's background processes inherit the output of its first process and would hold a test's
# output open.
start_server() {
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$wine" cmd.exe /c exit 0 </dev/null >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; exit 1; }
}

# Named after what it holds, so that a prefix made with other settings is made again.
stamp="$prefix/.vardex-prefix${size:+-desktop-$size}"
if [ ! -f "$stamp" ]; then
  [ -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ] ||
    { echo "no WenQuanYi Micro Hei font (Debian package fonts-wqy-microhei)" >&2; exit 1; }
  marlett=$(ls /usr/share/wine/fonts/marlett.ttf /usr/share/fonts/truetype/wine/marlett.ttf \
    2>/dev/null | head -n 1 || true)
  [ -n "$marlett" ] || { echo "no marlett.ttf (Debian package fonts-wine)" >&2; exit 1; }
  # Made away from any display: the desktop that Wine starts with the prefix's first process
  # stays as it starts for as long as the wineserver runs, and must not be a bare one.
  ( unset DISPLAY; start_server )
  cp "$marlett" "$prefix/drive_c/windows/Fonts/"
  reg() { env -u DISPLAY "$wine" reg add "$@" /f </dev/null >/dev/null 2>&1; }
  substitutes='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  reg "$substitutes" /v "MS Shell Dlg" /d "WenQuanYi Micro Hei"
  reg "$substitutes" /v "MS Shell Dlg 2" /d "WenQuanYi Micro Hei"
  if [ -n "$size" ]; then
    reg 'HKCU\Software\Wine\Explorer' /v Desktop /d Default
    reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$size"
  fi
  # The server writes the registry to the disk as it ends; the next one starts from it.
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
  touch "$stamp"
fi
start_server
