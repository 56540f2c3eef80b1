#!/usr/bin/env bash
# Installs what the Windows build needs on Debian 12 (MinGW-w64 with posix threads, GoogleTest's
# sources, the icon's and the installer's tools, Wine and a virtual display to run the tests);
# does nothing when all is there. Runs after setup-debian.sh.
set -euo pipefail

packages=(
  # the build tools, the cross compiler and GoogleTest's sources, built with it
  cmake ninja-build
  g++-mingw-w64-x86-64-posix googletest
  # the program's icon, drawn from its SVG source; the installer
  librsvg2-bin icoutils nsis
  # Wine, 64-bit only: its loader (wine64) and the wrapper that finds it (wine)
  wine64 wine
  # the program's tests: a virtual display, clicks, keys and the clipboard, the Chinese font
  # and the caption buttons' font, the screenshot
  xvfb xdotool xclip fonts-wqy-microhei fonts-wine imagemagick
  # a network namespace for the offline ping
  util-linux iproute2
)

"$(dirname "$0")/install-missing.sh" "${packages[@]}"
