#!/usr/bin/env bash
# Installs what is missing, builds Vardex and starts it. Without a display it runs on a virtual
# one (Xvfb) and saves a screenshot of the main window next to the build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh
cmake --preset default >/dev/null
cmake --build --preset default

program="$PWD/build/src/qt/vardex"
if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
fi

shot="$PWD/build/vardex-main-window.png"
rm -f "$shot"
# With a startup password set, the window that asks for it comes first; it is shown instead.
seen=$(xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" & pid=$!
  for _ in $(seq 200); do
    for title in "^Vardex$" "^身份验证"; do
      window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)
      if [ -n "$window" ]; then
        sleep 1
        import -window "$window" "$2" && echo "$title"
        break 2
      fi
    done
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
' _ "$program" "$shot")
if [ ! -s "$shot" ]; then
  echo "No display here, and Vardex showed no window on the virtual one." >&2
  exit 1
fi
if [ "$seen" = "^Vardex$" ]; then
  echo "No display here: Vardex ran on a virtual display; its main window is in $shot"
else
  echo "No display here: Vardex ran on a virtual display and asks for its startup password" \
    "($(dirname "$program")/ms.ini has one); that window is in $shot"
fi
