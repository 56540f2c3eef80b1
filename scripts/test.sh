#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Linux suite, the Debian
# package, the Windows program and its tests under Wine, the sanitizers and the fuzz targets.
# Prints the time of each stage at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

# CPU time the virtual machine's host kept for itself ("steal"), in hundredths of a second: where
# it is large, the stage times say more about the host than about the build.
steal() { awk '/^cpu /{print $9}' /proc/stat; }
steal_at_start=$(steal)

times=()
stage() {  # name, command...
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  times+=("$(printf '%-44s %5d s' "$name" $((SECONDS - start)))")
}
report() {
  printf '\nStage times:\n'
  printf '  %s\n' "${times[@]}"
  printf '  %-44s %5d s\n' "all" "$SECONDS"
  printf '  %-44s %5d s\n' "(CPU time the host kept from both cores)" $((($(steal) - steal_at_start) / 100))
}
trap report EXIT

check_package() {
  local deb
  deb=$(VARDEX_PRESET=ci scripts/package-debian.sh)
  dpkg-deb --info "$deb"
  local contents
  contents=$(dpkg-deb --contents "$deb")
  grep -q ' ./usr/bin/vardex$' <<<"$contents" || { echo "no program in $deb"; return 1; }
  lintian --fail-on error,warning "$deb"
}

stage "set-up" bash -c 'scripts/setup-debian.sh && scripts/setup-windows-debian.sh'
stage "format of the C++ files" scripts/check-format.sh
stage "Linux: build" bash -c 'cmake --preset ci && cmake --build --preset ci'
stage "Linux: tests" ctest --preset ci
stage "Linux: Debian package" check_package
stage "Windows: build and tests under Wine" env VARDEX_PRESET=windows-ci scripts/test-windows.sh
stage "AddressSanitizer + UBSan: build and tests" scripts/test-sanitizers.sh asan
stage "ThreadSanitizer: build and tests" scripts/test-sanitizers.sh tsan
# Each fuzz target for 15 seconds; scripts/fuzz.sh runs them longer on its own.
stage "fuzz targets, 15 s each" scripts/fuzz.sh 15
