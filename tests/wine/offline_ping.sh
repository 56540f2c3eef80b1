#!/usr/bin/env bash
# The Windows pinger and prober where nothing answers: inside a network namespace of its own
# (loopback up, echo requests ignored, a name server that never answers) under Wine. Wine sends ICMP from its
# wineserver's device process, so that process must start inside the namespace: the test runs a
# prefix and wineserver of its own there. Exit 77 (a skip) when this system cannot make such a
# namespace.
set -euo pipefail
usage="usage: offline_ping.sh WINE WINESERVER PREFIX PING_PROBE PROBE_BATCH"

if [ "${1:-}" = --in-namespace ]; then
  shift
  [ $# -eq 4 ] || { echo "$usage" >&2; exit 2; }
  wine=$1 wineserver=$2 probe=$3 batch_probe=$4
  ip link set lo up
  # The first process starts the device process; its output must not hold ours open.
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1
  nameserver_PID=
  trap '[ -z "$nameserver_PID" ] || kill "$nameserver_PID" 2>/dev/null
        "$wineserver" -k >/dev/null 2>&1 || true' EXIT

  failed=0
  # Runs the probe, which must end well; its lines are "<result> <elapsed ms>", which Windows
  # ends with CR LF.
  run_probe() {
    local output status=0
    output=$("$wine" "$probe" "$@" </dev/null) || status=$?
    mapfile -t lines < <(printf '%s\n' "$output" | tr -d '\r')
    if [ "$status" -ne 0 ]; then
      echo "FAILED: ping_probe $* ended with exit code $status"
      failed=1
    fi
  }
  # expect WHAT LINE LOWEST HIGHEST EARLIEST LATEST: the result and the time it took (ms).
  expect() {
    local result elapsed
    read -r result elapsed <<<"$2"
    echo "$1: ${result:-nothing} after ${elapsed:-?} ms"
    if ! [[ $result =~ ^-?[0-9]+$ && $elapsed =~ ^[0-9]+$ ]] ||
       ((result < $3 || result > $4 || elapsed < $5 || elapsed > $6)); then
      echo "FAILED: expected a result from $3 to $4 after $5 to $6 ms"
      failed=1
    fi
  }

  # Runs the prober's helper, which must end well; its output goes to $batch.
  run_batch() {
    local status=0
    batch=$("$wine" "$batch_probe" "$@" </dev/null | tr -d '\r') || status=$?
    if [ "$status" -ne 0 ]; then
      echo "FAILED: probe_batch $* ended with exit code $status"
      failed=1
    fi
  }
  # expect_answer WHAT TARGET LOWEST HIGHEST BY_PORT: the one answer of the first batch's target.
  expect_answer() {
    local ms by_port count
    count=$(grep -c "^answer 0 $2 " <<<"$batch" || true)
    read -r _ _ _ ms by_port _ < <(grep "^answer 0 $2 " <<<"$batch" | head -n 1) || true
    echo "$1: ${ms:-nothing} ms, by port ${by_port:-?}"
    if [ "$count" -ne 1 ] || ! [[ $ms =~ ^-?[0-9]+$ ]] || ((ms < $3 || ms > $4)) ||
       [ "$by_port" != "$5" ]; then
      echo "FAILED: expected one answer from $3 to $4 ms, by port $5"
      failed=1
    fi
  }
  # expect_value WHAT KEY LOWEST HIGHEST: the number on the helper's line that starts with KEY.
  expect_value() {
    local value
    value=$(sed -n "s/^$2 //p" <<<"$batch" | head -n 1)
    echo "$1: ${value:-nothing}"
    if ! [[ $value =~ ^-?[0-9]+$ ]] || ((value < $3 || value > $4)); then
      echo "FAILED: expected $3 to $4"
      failed=1
    fi
  }

  run_probe --timeout 2000 127.0.0.1
  expect "loopback answering" "${lines[0]:-}" 0 50 0 1000

  echo 1 > /proc/sys/net/ipv4/icmp_echo_ignore_all
  run_probe --timeout 1000 127.0.0.1
  expect "ignoring echo requests, time-out 1000 ms" "${lines[0]:-}" -1 -1 900 5000

  # Cancelled 300 ms into a ping that would wait 2000 ms: it ends at once, and so does the next.
  run_probe --timeout 2000 --cancel-after 300 127.0.0.1 127.0.0.1
  expect "cancelled in flight" "${lines[0]:-}" -1 -1 250 1000
  expect "after the cancel" "${lines[1]:-}" -1 -1 0 200

  # The prober tries the port of a host that does not answer the ping (nor over ICMPv6, which
  # Wine 8 does not send anyway), if the port is a number from 1 to 65535.
  echo 1 > /proc/sys/net/ipv6/icmp/echo_ignore_all
  run_batch --timeout 500 -- 127.0.0.1 LISTEN ::1 LISTEN 127.0.0.1 CLOSED 127.0.0.1 " LISTEN" \
    127.0.0.1 65536
  expect_answer "a listening port" 0 0 200 1
  expect_answer "a listening port on ::1" 1 0 200 1
  expect_answer "a closed port" 2 -1 -1 0
  expect_answer "a port that is no number" 3 -1 -1 0
  expect_answer "a port above 65535" 4 -1 -1 0
  expect_value "connections the listening port took" accepted 2 2
  expect_value "the batch done after" "done 0" 450 1500

  # A name server that takes every query and answers none: the lookup would wait ten seconds.
  conf=$(mktemp)
  printf 'nameserver 127.0.0.1\noptions timeout:10 attempts:1\n' >"$conf"
  mount --bind "$conf" /etc/resolv.conf
  rm -f "$conf"
  coproc nameserver {
    exec perl -MIO::Socket::INET -e '
      my $socket = IO::Socket::INET->new(LocalAddr => "127.0.0.1:53", Proto => "udp")
        or die "name server: $!\n";
      $| = 1;
      print "listening\n";
      sleep 60;'
  }
  if ! read -r _ <&"${nameserver[0]}"; then
    echo "FAILED: the silent name server did not start"
    exit 1
  fi
  run_probe --cancel-after 300 slow.example 127.0.0.1
  expect "cancelled in a name lookup" "${lines[0]:-}" -1 -1 250 1000
  expect "after the cancel" "${lines[1]:-}" -1 -1 0 200

  # Cancelled with its window of 16 echo requests full and every lookup thread waiting.
  targets=()
  for i in $(seq 10); do targets+=("slow$i.example" 3389); done
  for i in $(seq 100); do targets+=(127.0.0.1 ""); done
  run_batch --window 16 --timeout 2000 --cancel-after 500 -- "${targets[@]}"
  expect_value "cancel with the window full took (ms)" cancel 0 250
  expect_value "handlers called after the cancel" after-cancel 0 0
  if grep -q "^done" <<<"$batch"; then
    echo "FAILED: the cancelled batch was done"
    failed=1
  fi

  exit "$failed"
fi

[ $# -eq 5 ] || { echo "$usage" >&2; exit 2; }
wine=$1 wineserver=$2 prefix=$3 probe=$4 batch_probe=$5

if ! unshare -r -n -m true 2>/dev/null; then
  echo "skipped: this system refuses a user, network and mount namespace (unshare -r -n -m)"
  exit 77
fi
if ! command -v ip >/dev/null; then
  echo "skipped: no ip program (iproute2) to bring the namespace's loopback up"
  exit 77
fi

if [ ! -f "$prefix/system.reg" ]; then
  echo "FAILED: $prefix holds no registry yet; the session start writes it"
  exit 1
fi
# Made from the session's prefix: hard links for what Wine only reads, copies of the files it
# rewrites (the registry, and the stamp that tells it the prefix is up to date).
offline="$prefix-offline"
rm -rf "$offline"
trap 'rm -rf "$offline"' EXIT
cp -al "$prefix" "$offline"
for file in "$prefix"/*.reg "$prefix"/.update-timestamp; do
  [ -f "$file" ] && cp --remove-destination "$file" "$offline/"
done

export LC_ALL=C.UTF-8 WINEPREFIX=$offline WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unshare -r -n -m "$0" --in-namespace "$wine" "$wineserver" "$probe" "$batch_probe"
