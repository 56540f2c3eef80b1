#!/usr/bin/env bash
# Installs what is missing, cross-builds vardex.exe, the std-only layers and their tests for
# Windows with MinGW-w64 and runs the tests under Wine (preset "windows", folder build-windows):
# the GoogleTest suites, and the program driven in a Wine virtual desktop on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-windows-debian.sh
cmake --preset windows
cmake --build --preset windows
ctest --preset windows
