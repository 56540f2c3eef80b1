#!/usr/bin/env bash
# Builds the default preset, runs the benchmarks (the start-up on a virtual display, of the
# Linux program and of vardex.exe under Wine) and prints one Markdown table of the results
# against their targets, after a line on this machine. The build's own output goes to standard
# error; the results stay in build/bench-results/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh >&2
cmake --preset default >&2
cmake --build --preset default >&2
scripts/setup-windows-debian.sh >&2
cmake --preset windows >&2
cmake --build --preset windows --target vardex >&2

out=build/bench-results
mkdir -p "$out"
repeated=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
run() {  # name, command...: the results as JSON in $out/name.json
  local name=$1
  shift
  "$@" --benchmark_out="$out/$name.json" --benchmark_out_format=json >&2
}
run store build/bench/bench_store "${repeated[@]}"
run list build/bench/bench_list "${repeated[@]}"
run connection build/bench/bench_connection_file "${repeated[@]}"
run monitor build/bench/bench_monitor
run moves build/bench/bench_moves
# The same with every fsync made 200 ms slow, as on a slow or busy disk.
run moves_slow env LD_PRELOAD="$PWD/build/bench/libslow_fsync.so" build/bench/bench_moves
run probe build/bench/bench_probe
run startup xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench_startup
# vardex.exe runs in a bare Wine prefix of its own (each window an X window, as the Linux
# program's), its wineserver started before the first start.
run startup xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  prefix=$1
  shift
  tests/wine/prefix_setup.sh "$(command -v wine)" "$(command -v wineserver)" "$prefix" >&2
  status=0
  WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    VARDEX_WINE_PROGRAM=$PWD/build-windows/src/win32/vardex.exe "$@" || status=$?
  WINEPREFIX=$prefix wineserver -k
  exit "$status"' _ "$PWD/build-windows/wine-prefix-bench" build/bench/bench_startup

# A number of one run: its median or mean time in ms, or a counter of its own.
median_ms() {  # file, run name
  jq -r --arg run "$2" '.benchmarks[]
    | select(.run_name == $run and .aggregate_name == "median")
    | .real_time * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[.time_unit]' "$out/$1.json"
}
median_us() {  # file, run name
  awk -v ms="$(median_ms "$1" "$2")" 'BEGIN { print ms * 1000 }'
}
counter() {  # file, run name prefix, counter
  jq -r --arg run "$2" --arg counter "$3" \
    'first(.benchmarks[] | select(.run_name | startswith($run))) | .[$counter]' "$out/$1.json"
}
mean_ms() {  # file, run name prefix
  jq -r --arg run "$2" 'first(.benchmarks[] | select(.run_name | startswith($run)))
    | .real_time * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[.time_unit]' "$out/$1.json"
}
row() {  # benchmark, size, value, unit, target or "" for none
  local target="—" met="—"
  if [ -n "$5" ]; then
    target="< $5 $4"
    met=$(awk -v value="$3" -v limit="$5" 'BEGIN { print (value < limit) ? "yes" : "no" }')
  fi
  printf '| %s | %s | %.2f %s | %s | %s |\n' "$1" "$2" "$3" "$4" "$target" "$met"
}
servers() {  # count -> "100,000 servers"
  echo "$(echo "$1" | sed -e ':a' -e 's/\B[0-9]\{3\}\>/,&/' -e 'ta') servers"
}

memory=$(awk '/^MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo)
cpu=$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)
echo "Measured on $(nproc) processors ($cpu), $memory of memory, $(date -u +%Y-%m-%d)."
echo
echo "| Benchmark | Size | Time | Target | Met? |"
echo "|---|---|---|---|---|"
# The targets are for 100,000 servers; the smaller sizes show how the time grows.
sized_rows() {  # benchmark, file, run name, target in ms
  local size
  for size in 1000 10000 100000; do
    row "$1" "$(servers $size)" "$(median_ms "$2" "$3/$size")" ms \
      "$([ $size = 100000 ] && echo "$4" || true)"
  done
}
sized_rows "Store load (decipher, parse)" store BM_LoadStore 100
sized_rows "Store save (build, encipher)" store BM_SaveStore 100
sized_rows "Store load from ms.ini (read, decipher, parse)" store BM_LoadStoreFile 100
sized_rows "Store save to ms.ini (build, encipher, fsync, rename)" store BM_SaveStoreFile 100
sized_rows FillServerList list BM_FillServerList 50
sized_rows SearchServers list BM_SearchServers 50
row "BuildConnectionText, no password" "1 server" \
  "$(median_us connection "BM_BuildConnectionText/password:0")" µs ""
row "BuildConnectionText, password protected" "1 server" \
  "$(median_us connection "BM_BuildConnectionText/password:1")" µs ""
for size in 1000 10000; do
  row "Monitor pass through the window, system prober" "$(servers $size) on loopback" \
    "$(mean_ms monitor BM_MonitorPass/$size/)" ms "$([ $size = 10000 ] && echo 2000 || true)"
  row "GUI thread's longest stall in that pass" "$(servers $size) on loopback" \
    "$(counter monitor BM_MonitorPass/$size/ longest_stall_ms)" ms 16
done
for disk in moves moves_slow; do
  what=$([ $disk = moves ] && echo "" || echo ", fsync 200 ms slow")
  row "Ten moves: GUI thread busy, saves waited for$what" "$(servers 10000)" \
    "$(counter $disk BM_TenMovesWaitingForTheDisk gui_ms)" ms ""
  row "Ten moves: GUI thread busy, saves on the writer$what" "$(servers 10000)" \
    "$(counter $disk BM_TenMoves/ gui_ms)" ms ""
  row "Ten moves: longest GUI-thread stall$what" "$(servers 10000)" \
    "$(counter $disk BM_TenMoves/ longest_stall_ms)" ms 16
  row "Ten moves, then the close until both files are written$what" "$(servers 10000)" \
    "$(counter $disk BM_TenMoves/ close_ms)" ms 1500
done
probe_s() {  # run name prefix -> its time in seconds
  awk -v ms="$(mean_ms probe "$1")" 'BEGIN { print ms / 1000 }'
}
row "Probe pass, no answer to ping or port" "1,000 servers" \
  "$(probe_s "BM_ProbePass/silent/window:1024/descriptors:0")" s 10
row "The same, with 1,024 descriptors allowed" "1,000 servers" \
  "$(probe_s "BM_ProbePass/silent/window:1024/descriptors:1024")" s ""
row "Probe pass, answering the ping" "10,000 loopback servers" \
  "$(mean_ms probe "BM_ProbePass/answering/window:1024/descriptors:0")" ms 2000
row "Start to main window shown (median of 10)" "$(servers 10000)" \
  "$(counter startup BM_StartToWindowShown/ median_ms)" ms 70
row "Peak memory of that start" "$(servers 10000)" \
  "$(counter startup BM_StartToWindowShown/ peak_memory_MB)" MB 50
row "Start to main window shown, vardex.exe under Wine (median of 10)" "$(servers 10000)" \
  "$(counter startup BM_StartToWindowShownWine median_ms)" ms ""
