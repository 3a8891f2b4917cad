#!/bin/bash
# Runs every fuzz target of a fuzz build (the fuzz-targets.txt that
# Fuzz/CMakeLists.txt writes) for the given number of seconds each.
#
#   Fuzz/run-fuzzers.sh BUILD_FOLDER SECONDS [TARGET...]
#
# Each target starts from its seed corpus (Fuzz/corpus/<name>, only read)
# and keeps what it finds in BUILD_FOLDER/corpus/<name>, so a later run goes
# on from there. An input that crashes, takes over a second (-timeout=1) or
# leaks stops the run: it is saved as BUILD_FOLDER/artifacts/<name>-..., the
# end of the target's log is shown, and the script exits with 1. FUZZ_JOBS
# (default 1) targets run side by side; after a fault no new one starts and
# the running ones are stopped. The whole log of each target is in
# BUILD_FOLDER/fuzz-logs/<name>.log.
set -u

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_FOLDER SECONDS [TARGET...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=$2
shift 2
jobs=${FUZZ_JOBS:-1}
list="$build/fuzz-targets.txt"
if [ ! -f "$list" ]; then
  echo "fuzz: $list is missing; configure $build with -DQUILLON_FUZZ=ON" >&2
  exit 2
fi

# The sanitizers stop at the first report; leaks count, except those inside
# system libraries listed in lsan.supp. No loader needs a sound card or a
# display.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp}
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null

mkdir -p "$build/corpus" "$build/artifacts" "$build/fuzz-logs"
declare -A running=()   # pid -> target name
failed=""

run_one() {
  local name=$1 binary=$2 seeds=$3 dict=$4
  local options=(-max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$build/artifacts/$name-")
  [ "$dict" != "-" ] && options+=(-dict="$dict")
  mkdir -p "$build/corpus/$name"
  exec "$binary" "${options[@]}" "$build/corpus/$name" "$seeds" </dev/null >"$build/fuzz-logs/$name.log" 2>&1
}

report() {
  local pid=$1 status=$2 name=${running[$1]}
  unset "running[$pid]"
  local log="$build/fuzz-logs/$name.log"
  if [ "$status" -eq 0 ]; then
    echo "fuzz: $name: no fault in ${seconds}s ($(grep -a -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') runs)"
    return
  fi
  [ -n "$failed" ] && return   # stopped because another target failed
  failed=$name
  echo "fuzz: $name found a fault (exit $status); the end of $log:" >&2
  tail -n 40 "$log" >&2
  grep -h -o "Test unit written to .*" "$log" >&2
}

while IFS=$'\t' read -r name binary seeds dict; do
  [ -z "$name" ] && continue
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then
    continue
  fi
  while [ ${#running[@]} -ge "$jobs" ]; do
    wait -n -p done_pid
    report "$done_pid" $?
  done
  [ -n "$failed" ] && break
  echo "fuzz: $name for ${seconds}s"
  run_one "$name" "$binary" "$seeds" "$dict" &
  running[$!]=$name
done <"$list"

if [ -n "$failed" ]; then
  for pid in "${!running[@]}"; do
    kill "$pid" 2>/dev/null
  done
fi
while [ ${#running[@]} -gt 0 ]; do
  wait -n -p done_pid
  report "$done_pid" $?
done
[ -z "$failed" ]
