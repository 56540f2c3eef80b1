#!/usr/bin/env bash
# Installs what is missing, cross-builds vardex.exe, the std-only layers and their tests for
# Windows with MinGW-w64 and runs the tests under Wine: the GoogleTest suites, and the program
# driven in a Wine virtual desktop on a virtual display. VARDEX_PRESET picks the preset
# ("windows", folder build-windows, when unset; the test command uses "windows-ci").
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${VARDEX_PRESET:-windows}
scripts/setup-windows-debian.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
