#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers: the std-only layers under AddressSanitizer and
# UBSan (preset "asan", clang, which also builds the fuzz targets), the table, the pinger, the
# prober, the save writer and the console under ThreadSanitizer ("tsan").
#   scripts/test-sanitizers.sh [asan|tsan]   (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh
for preset in "${@:-asan tsan}"; do
  for one in $preset; do
    echo "== $one"
    cmake --preset "$one" >/dev/null
    cmake --build --preset "$one"
    ctest --preset "$one"
  done
done
