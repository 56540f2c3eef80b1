#!/usr/bin/env bash
# vardex.exe is one file with nothing to install beside it: it imports system DLLs only (a
# MinGW runtime DLL such as libstdc++-6.dll or libwinpthread-1.dll would have to ship with it).
# Run as: system_imports.sh OBJDUMP PROGRAM
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: system_imports.sh OBJDUMP PROGRAM" >&2; exit 2; }
system='^(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|crypt32|ws2_32|iphlpapi|msvcrt|ucrtbase|api-ms-win-.*)\.dll$'
imports=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "FAIL: no imports read from $2"; exit 1; }
echo "$imports"
others=$(grep -viE "$system" <<<"$imports" || true)
[ -z "$others" ] || { echo "FAIL: imports beside the system's: $others"; exit 1; }
