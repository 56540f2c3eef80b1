#!/usr/bin/env bash
# The real vardex.exe under Wine, driven as a user drives it: clicks and keys through xdotool on
# the desktop session's display (desktop_session.sh), Chinese pasted through the clipboard. The
# program writes where its controls are (VARDEX_CONTROL_LOG); window_probe reads its list as
# the list view shows it and waits for message boxes; store_tool reads ms.ini back.
# Run as: program_test.sh WINE PREFIX VARDEX STORE_TOOL WINDOW_PROBE RECORDER SCENARIO
set -Eeuo pipefail
[ $# -eq 7 ] || {
  echo "usage: program_test.sh WINE PREFIX VARDEX STORE_TOOL WINDOW_PROBE RECORDER SCENARIO" >&2
  exit 2
}
wine=$1 prefix=$2 vardex=$3 store_tool=$4 probe=$5 recorder=$6 scenario=$7
for tool in Xvfb xdotool xclip iconv; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/setup-windows-debian.sh installs it)"
    exit 77
  fi
done
[ -f "$prefix.session" ] || { echo "FAIL: no desktop session; WineDesktopStart makes it"; exit 1; }
# shellcheck disable=SC1090
. "$prefix.session"
export DISPLAY LC_ALL=C.UTF-8 WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
program=$work/program
log=$work/controls.log
mkdir -p "$program"
cp "$vardex" "$program/vardex.exe"
pid=
clipboard=
dpi_key='HKCU\Control Panel\Desktop'
dpi_set=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true
      [ -z "$clipboard" ] || kill "$clipboard" 2>/dev/null || true
      [ -z "$dpi_set" ] || "$wine" reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1 || true
      rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ ! -f "$log" ] || tail -n 5 "$log" | sed 's/^/  log: /'; exit 1; }
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR

# --- the program and its files

# Writes ms.ini from lines of UTF-8 text: GBK, each line ended by CR LF.
store() {
  printf '%s\r\n' "$@" | iconv -f UTF-8 -t GBK >"$work/plaintext"
  "$wine" "$store_tool" encipher "Z:$program/ms.ini" "Z:$work/plaintext"
}
# ms.ini as UTF-8 lines without their CR.
stored() {
  "$wine" "$store_tool" decipher "Z:$program/ms.ini" "Z:$work/deciphered"
  iconv -f GBK -t UTF-8 <"$work/deciphered" | tr -d '\r'
}
groups_file() { iconv -f GBK -t UTF-8 <"$program/fz.ini" | tr -d '\r'; }
start() {
  : >"$log"
  VARDEX_CONTROL_LOG=$log "$wine" "$program/vardex.exe" & pid=$!
}
# A program's end within 20 seconds, and its exit code, which must be 0.
finished() {  # pid what
  local deadline=$((SECONDS + 20)) status=0
  while kill -0 "$1" 2>/dev/null; do
    [ $SECONDS -lt "$deadline" ] || fail "$2 runs on"
    sleep 0.05
  done
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || fail "$2 ended with exit code $status"
}
ended() {
  finished "$pid" "the program"
  pid=
}
# Waits for a log line of the window ("shown" or "closed") below the log's first AFTER lines.
wait_log() {  # EVENT WINDOW AFTER [SECONDS]
  local deadline=$((SECONDS + ${4:-20}))
  until tail -n +"$(($3 + 1))" "$log" | grep -qx "$1	$2"; do
    [ $SECONDS -lt "$deadline" ] || fail "no \"$1 $2\" in the log"
    sleep 0.05
  done
}
lines() { wc -l <"$log"; }
# The program's windows lie on the virtual desktop, an X window of its own.
desktop() { xdotool search --name '^Default - Wine desktop$' | head -n 1; }
click_at() {  # x y [clicks]
  xdotool mousemove --window "$(desktop)" "$1" "$2" click --repeat "${3:-1}" --delay 80 1
}
click() {  # window control [clicks]: the middle of the control's latest place
  local x y w h
  read -r x y w h < <(grep -P "^place\t$1\t$2\t" "$log" | tail -n 1 | cut -f 4-)
  [ -n "$h" ] || fail "no place of $1 $2 in the log"
  click_at $((x + w / 2)) $((y + h / 2)) "${3:-1}"
}
type_text() { xdotool type --delay 30 "$1"; }
# Pastes into the focused box at its caret; what xdotool types loses Chinese characters, a paste
# not. xclip holds the text until another program takes the clipboard: it runs here, in the
# foreground of a job of this script, which ends it.
paste_text() {
  [ -z "$clipboard" ] || kill "$clipboard" 2>/dev/null || true
  printf '%s' "$1" | xclip -selection clipboard -i -quiet >/dev/null 2>&1 &
  clipboard=$!
  sleep 0.1
  xdotool key ctrl+v
}
# The list's rows as window_probe reads them: the row, its place (left, top, width, height),
# selected, focused, the state picture, the five column texts.
rows() {
  rm -f "$work/rows"
  "$wine" "$probe" rows Vardex "Z:$work/rows" || fail "the main window's list cannot be read"
  cat "$work/rows"
}
addresses() { rows | cut -f 9 | paste -sd ' '; }
selected() { rows | cut -f 6 | paste -sd ' '; }
click_row() {  # row [clicks]
  local x y w h
  read -r x y w h < <(rows | awk -F '\t' -v row="$1" '$1 == row { print $2, $3, $4, $5 }')
  [ -n "$h" ] || fail "no row $1"
  click_at $((x + w / 2)) $((y + h / 2)) "${2:-1}"
}
# Waits until a command prints what is expected.
wait_until() {  # expected command...
  local expected=$1 deadline=$((SECONDS + 20))
  shift
  until [ "$("$@")" = "$expected" ]; do
    [ $SECONDS -lt "$deadline" ] || fail "$* gives \"$("$@")\", not \"$expected\""
    sleep 0.1
  done
}
# Waits for a message box of that title, then presses key once it has the keyboard's focus.
answer_message() {  # title key
  "$wine" "$probe" shown "$1" 10000 || fail "no message box \"$1\""
  "$wine" "$probe" active "$1" 10000 || fail "the message box \"$1\" has no focus"
  xdotool key "$2"
  "$wine" "$probe" gone "$1" 10000 || fail "the message box \"$1\" stays"
}
# Clicks the control until its window has the keyboard's focus: the first click on a window
# that is not active can go to the desktop (after the session's start, or after a program
# started from the window has ended).
focus() {  # window title control
  local attempt
  for attempt in 1 2 3; do
    click "$1" "$3"
    if "$wine" "$probe" active "$2" 2000; then
      return
    fi
  done
  fail "$2 does not take the focus"
}
# Alt+F4 closes the window that has the keyboard's focus.
close_main_window() {
  focus MainWindow Vardex 编辑框2
  xdotool key alt+F4
}
listing() { (cd "$program" && find . -printf '%p %s %T@\n' | sort | md5sum); }

# --- the scenarios

servers=(
  '127.0.0.1|3389|admin|pw1|本机|Web'
  '127.0.0.2|3390|root||第二台|'
  '127.0.0.3|3391|管理员|pw3|第三台|Web'
)
settings=('#Start:4' '#x:1280' '#y:800' '#LoadinPass:<>')

# Rows that show an answer: address, port, account, remark and the state picture.
answered() {
  rows | awk -F '\t' -v OFS='\t' '$12 ~ /^[0-9]+ms$/ { print $9, $10, $11, $13, $8 }'
}

# A control's place in the window's client area: "left top width height".
client_place() {  # window control
  awk -F '\t' -v window="$1" -v control="$2" '
    $1 == "place" && $2 == window && $3 == "" { x = $4; y = $5 }
    $1 == "place" && $2 == window && $3 == control { print $4 - x, $5 - y, $6, $7 }' "$log" |
    tail -n 1
}

# Each argument "control:left top width height" in the main window's client area; the window's
# own client area as control MainWindow.
places_are() {
  local expected control
  for expected in "$@"; do
    control=${expected%%:*}
    [ "$control" != MainWindow ] || control=
    [ "$(client_place MainWindow "$control")" = "${expected#*:}" ] ||
      fail "$expected is at $(client_place MainWindow "$control")"
  done
}

rows_and_close() {
  store "${servers[@]}" "${settings[@]}"
  start
  wait_log shown MainWindow 0
  echo "controls in the window, in a group box and in a group box inside one are at their places"
  places_are 'MainWindow:0 0 710 553' '超级列表框1:16 20 680 329' '按钮_连接服务器:592 379 100 30' \
    '临时登陆:310 423 40 56' '单选框_分辨4:496 448 72 16'
  echo "a store of three servers: the rows show them, each answering, with a green picture"
  wait_until "$(printf '%s\t%s\t%s\t%s\t0\n' 127.0.0.1 3389 admin 本机 127.0.0.2 3390 root \
    第二台 127.0.0.3 3391 管理员 第三台)" answered
  echo "closing saves both files, the settings as they were read"
  close_main_window
  ended
  [ -f "$program/ms.ini" ] && [ -f "$program/fz.ini" ] || fail "closing did not write both files"
  [ "$(stored)" = "$(printf '%s\n' "${servers[@]}" "${settings[@]}")" ] ||
    fail "ms.ini after closing: $(stored)"
  groups_file | grep -qx '组合框1=所有分组<|>0<||>0<|>所有分组' || fail "fz.ini: $(groups_file)"
}

scaled_for_dpi() {
  echo "at 144 DPI (150 %) the window, its controls and the list's rows are half as large again"
  "$wine" reg add "$dpi_key" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  dpi_set=1
  store "${servers[@]}" "${settings[@]}"
  start
  wait_log shown MainWindow 0
  places_are 'MainWindow:0 0 1065 830' '超级列表框1:24 30 1020 494' '临时登陆:465 635 60 84' \
    '单选框_分辨4:744 672 108 24'
  [ "$(rows | cut -f 5 | sort -u)" = 26 ] || fail "rows of $(rows | cut -f 5 | sort -u) pixels"
  close_main_window
  ended
}

add_through_editor() {
  store "${servers[0]}" "${settings[@]}"
  start
  wait_log shown MainWindow 0
  focus MainWindow Vardex 编辑框2
  local mark
  mark=$(lines)
  click MainWindow 按钮_添加服务器
  wait_log shown ServerEditor "$mark"
  echo "the editor's boxes, typed and pasted"
  click ServerEditor 编辑框_域名
  xdotool key ctrl+a
  type_text 127.0.0.5
  click ServerEditor 编辑框_端口
  xdotool key ctrl+a
  type_text 3390
  click ServerEditor 编辑框_账号
  xdotool key ctrl+a
  paste_text 管理员
  click ServerEditor 编辑框_密码
  type_text s3cret
  echo "a character that GBK cannot hold is refused with a message, and the box goes back"
  click ServerEditor 编辑框_备注
  paste_text '新😀'
  answer_message 输入出错 Return
  grep -q '^message	输入出错	不能输入“😀”' "$log" || fail "no refusal of the emoji in the log"
  click ServerEditor 编辑框_备注
  paste_text 新的服务器
  echo "confirming adds the server, shows it and saves it at once"
  mark=$(lines)
  click ServerEditor 按钮1
  wait_log closed ServerEditor "$mark"
  wait_until '127.0.0.1 127.0.0.5' addresses
  [ "$(rows | sed -n 2p | cut -f 9-11,13)" = "$(printf '127.0.0.5\t3390\t管理员\t新的服务器')" ] ||
    fail "the new row: $(rows | sed -n 2p)"
  saved() { stored | sed -n 2p; }
  wait_until '127.0.0.5|3390|管理员|s3cret|新的服务器|所有分组' saved
  close_main_window
  ended
}

move_up() {
  store "${servers[@]}" "${settings[@]}"
  start
  wait_log shown MainWindow 0
  echo "the third server, selected and moved up, takes the second place and stays selected"
  focus MainWindow Vardex 编辑框2
  click_row 2
  wait_until '0 0 1' selected
  click MainWindow 按钮7
  wait_until '127.0.0.1 127.0.0.3 127.0.0.2' addresses
  wait_until '0 1 0' selected
  echo "the move is saved at once"
  saved() { stored | head -n 3; }
  wait_until "$(printf '%s\n' "${servers[0]}" "${servers[2]}" "${servers[1]}")" saved
  close_main_window
  ended
}

make_and_pick_group() {
  store '127.0.0.1|3389|a||甲|数据库' '127.0.0.2|3389|b||乙|' '127.0.0.3|3389|c||丙|数据库' \
    "${settings[@]}"
  start
  wait_log shown MainWindow 0
  echo "a group typed into the name box and added is saved in fz.ini"
  focus MainWindow Vardex 编辑框1
  paste_text 数据库
  click MainWindow 按钮2
  in_file() { groups_file | grep -c '<||>数据库<|>' || true; }
  wait_until 1 in_file
  echo "picking it shows only its servers"
  click MainWindow 组合框1
  sleep 0.3
  xdotool key End Return
  wait_until '127.0.0.1 127.0.0.3' addresses
  close_main_window
  ended
  groups_file | grep -q '<||>1<|>数据库$' || fail "fz.ini does not keep the pick: $(groups_file)"
}

connect() {
  echo "a double click on a row starts mstsc.exe from the system folder with the row's file"
  cp "$recorder" "$prefix/drive_c/windows/system32/mstsc.exe"
  mkdir "$work/record"
  store "${servers[@]}" '#Start:2' '#x:' '#y:' '#LoadinPass:<>'
  VARDEX_RECORD_FOLDER="Z:$work/record" start
  wait_log shown MainWindow 0
  # The server without a password: Wine 8 can crash in CryptProtectData, which protects a
  # password, some time after an asynchronous IcmpSendEcho2 (the monitor's) ran on another
  # thread. The password's protection has tests of its own.
  focus MainWindow Vardex 编辑框2
  click_row 1 2
  for _ in $(seq 100); do
    [ -f "$work/record/done" ] && break
    sleep 0.1
  done
  [ -f "$work/record/done" ] || fail "no client was started"
  local line file
  line=$(iconv -f UTF-16LE -t UTF-8 <"$work/record/cmdline")
  file=$(iconv -f GBK -t UTF-8 <"$work/record/file" | tr -d '\r')
  [[ $line =~ ^mstsc\.exe\ \"[^\"]*\\第二台\"\ /w:1024\ /h:768\ ?$ ]] || fail "command line: $line"
  grep -qx 'full address:s:127.0.0.2:3390' <<<"$file" || fail "connection file: $file"
  grep -qx 'username:s:root' <<<"$file" || fail "connection file: $file"
  close_main_window
  ended
}

one_copy_per_folder_name() {
  store "${servers[@]}" "${settings[@]}"
  start
  wait_log shown MainWindow 0
  echo "a second copy in another folder of the same name says so and ends, writing nothing"
  local other=$work/other/program
  mkdir -p "$other"
  cp "$vardex" "$other/vardex.exe"
  VARDEX_CONTROL_LOG=$work/other.log "$wine" "$other/vardex.exe" &
  local second=$!
  answer_message 友情提醒: Return
  grep -qx 'message	友情提醒:	不要重复运行' "$work/other.log" || fail "no \"不要重复运行\""
  finished "$second" "the second copy"
  ! grep -q '^shown	MainWindow$' "$work/other.log" || fail "the second copy showed its window"
  [ "$(ls "$other")" = vardex.exe ] || fail "the second copy wrote $(ls "$other")"
  close_main_window
  ended
}

startup_password() {
  store "${servers[0]}" '#Start:2' '#x:' '#y:' '#LoadinPass:<abcdefghijklmnop>'
  echo "a set password is asked before the main window opens; a wrong one is refused"
  start
  wait_log shown AuthenticationWindow 0
  ! grep -q '^shown	MainWindow$' "$log" || fail "the main window opened before the password"
  focus AuthenticationWindow '身份验证 (Authentication)' 编辑框1
  type_text wrong
  click AuthenticationWindow 按钮1
  answer_message 错误 Return
  grep -q '^message	错误	密码错误$' "$log" || fail "no \"密码错误\" in the log"
  echo "the box takes 16 bytes and no more; Enter accepts the password"
  click AuthenticationWindow 编辑框1
  type_text abcdefghijklmnopq
  xdotool key Return
  wait_log shown MainWindow 0
  close_main_window
  ended
  stored | grep -qx '#LoadinPass:<abcdefghijklmnop>' || fail "the password was lost: $(stored)"

  echo "cancel ends the program at once and writes nothing"
  local before
  before=$(listing)
  start
  wait_log shown AuthenticationWindow 0
  focus AuthenticationWindow '身份验证 (Authentication)' 编辑框1
  click AuthenticationWindow 按钮2
  ended
  [ "$(listing)" = "$before" ] || fail "cancel changed the program's folder"
  ! grep -q '^shown	MainWindow$' "$log" || fail "cancel opened the main window"
}

# Drags the main window's bottom right corner by dx dy pixels.
drag_corner() {  # dx dy
  local x y w h
  read -r x y w h < <(grep -P '^frame\tMainWindow\t' "$log" | tail -n 1 | cut -f 3-)
  local from_x=$((x + w - 2)) from_y=$((y + h - 2)) on
  on=$(desktop)
  xdotool mousemove --window "$on" "$from_x" "$from_y" mousedown 1 sleep 0.2 \
    mousemove --window "$on" $((from_x + $1 / 2)) $((from_y + $2 / 2)) sleep 0.2 \
    mousemove --window "$on" $((from_x + $1)) $((from_y + $2)) sleep 0.2 mouseup 1
}
window_size() { client_place MainWindow ""; }

resized() {
  store "${servers[@]}" "${settings[@]}"
  start
  wait_log shown MainWindow 0
  echo "made larger, the list grows and the controls below keep their places from the bottom left"
  drag_corner 100 80
  wait_until '0 0 810 633' window_size
  places_are '超级列表框1:16 20 780 409' '按钮_连接服务器:592 459 100 30' '临时登陆:310 503 40 56' \
    '单选框_分辨4:496 528 72 16'
  echo "it gets no smaller than its layout"
  drag_corner -300 -300
  sleep 0.5
  wait_until '0 0 710 553' window_size
  places_are '超级列表框1:16 20 680 329' '按钮_连接服务器:592 379 100 30'
  echo "a double click on the caption maximises it over the whole desktop"
  local x y w h
  read -r x y w h < <(grep -P '^frame\tMainWindow\t' "$log" | tail -n 1 | cut -f 3-)
  click_at $((x + w / 2)) $((y + 10)) 2
  maximised_width() { window_size | cut -d ' ' -f 3; }
  wait_until "$(xdotool getdisplaygeometry | cut -d ' ' -f 1)" maximised_width
  read -r _ _ w h < <(window_size)
  places_are "超级列表框1:16 20 $((w - 30)) $((h - 224))" "按钮_连接服务器:592 $((h - 174)) 100 30"
  close_main_window
  ended
}

keys_and_menu() {
  cp "$recorder" "$prefix/drive_c/windows/system32/mstsc.exe"
  mkdir "$work/record"
  store "${servers[@]}" "${settings[@]}"
  VARDEX_RECORD_FOLDER="Z:$work/record" start
  wait_log shown MainWindow 0
  focus MainWindow Vardex 编辑框2
  click_row 0
  wait_until '1 0 0' selected
  echo "Ctrl+F goes to the search box, where Enter searches and Esc shows the whole list again"
  xdotool key ctrl+f
  type_text 127.0.0.3
  xdotool key Return
  wait_until 127.0.0.3 addresses
  xdotool key Escape
  wait_until '127.0.0.1 127.0.0.2 127.0.0.3' addresses
  echo "Ctrl+N opens the editor to add a server; F2 and Ctrl+E open it on the selected one"
  # Not row 0 again: two clicks there this soon are a double click, which connects.
  click_row 1
  wait_until '0 1 0' selected
  local key title
  for key in ctrl+n:添加服务器列表 F2:修改服务器列表 ctrl+e:修改服务器列表; do
    title=${key#*:}
    xdotool key "${key%%:*}"
    "$wine" "$probe" active "$title" 10000 || fail "${key%%:*} opened no \"$title\""
    xdotool key Escape
    "$wine" "$probe" gone "$title" 10000 || fail "\"$title\" stays"
  done
  echo "Delete on the list asks first; cancelled, nothing is deleted"
  xdotool key Delete
  answer_message 删除项目 Escape
  wait_until '127.0.0.1 127.0.0.2 127.0.0.3' addresses
  echo "the context menu's 复制地址 copies the selected rows' addresses, one a line"
  click_row 0
  wait_until '1 0 0' selected
  xdotool keydown shift
  click_row 2
  xdotool keyup shift
  wait_until '1 1 1' selected
  menu_on_row() {  # row keys...
    local x y w h
    read -r x y w h < <(rows | awk -F '\t' -v row="$1" '$1 == row { print $2, $3, $4, $5 }')
    shift
    xdotool mousemove --window "$(desktop)" $((x + w / 2)) $((y + h / 2)) click 3 sleep 0.5 \
      key "$@"
  }
  menu_on_row 1 Up Return
  copied() { xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; }
  wait_until "$(printf '127.0.0.1\n127.0.0.2\n127.0.0.3')" copied
  echo "its 删除 asks as the button does"
  click_row 0
  wait_until '1 0 0' selected
  menu_on_row 0 Down Down Down Return
  answer_message 删除项目 Return
  wait_until '127.0.0.2 127.0.0.3' addresses
  echo "Enter on the list connects to the selected server"
  xdotool key Home
  wait_until '1 0' selected
  xdotool key Return
  for _ in $(seq 100); do
    [ -f "$work/record/done" ] && break
    sleep 0.1
  done
  [ -f "$work/record/done" ] || fail "Enter started no client"
  iconv -f GBK -t UTF-8 <"$work/record/file" | grep -q '^full address:s:127.0.0.2:3390' ||
    fail "Enter connected to another server"
  close_main_window
  ended
}

case $scenario in
  rows_and_close | scaled_for_dpi | add_through_editor | move_up | make_and_pick_group | \
    connect | one_copy_per_folder_name | startup_password | resized | keys_and_menu)
    "$scenario"
    ;;
  *)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "passed"
