#!/usr/bin/env bash
# Builds the Windows program and the two forms it is handed out in: the zip
# build-windows/vardex-<version>-windows-x64.zip (a folder Vardex to unpack anywhere) and the
# installer build-windows/vardex-<version>-windows-x64-setup.exe (NSIS). The version is the top
# CMakeLists.txt's project(VERSION).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-windows-debian.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target windows_packages
ls -l build-windows/vardex-*-windows-x64.zip build-windows/vardex-*-windows-x64-setup.exe
