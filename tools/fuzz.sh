#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) into build-fuzz/ and
# runs each of them on a copy of its seed corpus.
#
#   tools/fuzz.sh [--time S | --runs N] [--jobs J] [target ...]
#
# --time S   seconds per target (default 20)
# --runs N   executions per target instead of a time budget
# --jobs J   targets run side by side (default: the number of cores)
# Without target names every registered target runs. A finding (crash,
# sanitizer report, leak, time-out) leaves its input in build-fuzz/findings/
# and makes the script exit 1. The last line per target gives the number of
# executions it made.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
runs=""
jobs=$(nproc)
targets=()
while (($#)); do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVNTX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target fuzz_all -j"$(nproc)"

list=build-fuzz/fuzz-targets.txt
if ((${#targets[@]} == 0)); then
  mapfile -t targets < <(cut -d' ' -f1 "$list")
fi

work=build-fuzz/work
mkdir -p "$work" build-fuzz/findings
budget=(-max_total_time="$seconds")
[ -n "$runs" ] && budget=(-runs="$runs")

run_one() {
  local name=$1 seeds corpus log
  seeds=$(awk -v n="$name" '$1 == n { print $2 }' "$list")
  [ -n "$seeds" ] || { echo "$name: no such fuzz target"; return 1; }
  corpus=$work/$name
  log=$work/$name.log
  mkdir -p "$corpus"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     build-fuzz/fuzz/"$name" "${budget[@]}" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix=build-fuzz/findings/"$name"- "$corpus" >"$log" 2>&1; then
    local execs
    execs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
    echo "$name: ${execs:-?} executions, no finding"
  else
    echo "$name: FINDING (see $log and build-fuzz/findings/)"
    tail -n 40 "$log"
    return 1
  fi
}
export -f run_one
export list work seconds runs
export budget_args="${budget[*]}"

status=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'budget=($budget_args); run_one "$1"' _ {} || status=1
exit $status
