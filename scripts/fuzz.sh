#!/usr/bin/env bash
# Builds the fuzz targets (in the preset "asan" tree: clang, libFuzzer, AddressSanitizer and
# UBSan, beside the tests) and runs each one, one after the other, for a bounded time over its
# seeds in fuzz/corpus/<target>/, two at a time. Fails when any target finds something; the input is kept in
# build-asan/findings/.
#   scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

scripts/setup-debian.sh
cmake --preset asan >/dev/null
cmake --build --preset asan --target fuzz_targets

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
targets=(store_read store_write text_markers combo_value ini_file launch_plan freerdp_output)
mkdir -p build-asan/findings
# Two targets at a time, one a processor.
fuzz_one() {  # target -> its exit code
  local target=$1
  # New inputs go to the build folder; the seeds in the repository stay as they are.
  local work="build-asan/corpus/$target"
  mkdir -p "$work"
  build-asan/fuzz/"fuzz_$target" "$work" "fuzz/corpus/$target" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build-asan/findings/$target-" >"build-asan/fuzz_$target.log" 2>&1
}
failed=()
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for target in "${targets[@]:i:2}"; do
    echo "fuzz_$target: ${seconds} s"
    fuzz_one "$target" &
    pids+=("$!:$target")
  done
  for entry in "${pids[@]}"; do
    target=${entry#*:}
    if wait "${entry%%:*}"; then
      grep -E '^stat::number_of_executed_units' "build-asan/fuzz_$target.log" |
        sed "s/^/  $target: /" || true
    else
      tail -n 30 "build-asan/fuzz_$target.log"
      failed+=("$target")
    fi
  done
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]} (inputs in build-asan/findings/, logs in build-asan/)" >&2
  exit 1
fi
echo "No findings."
