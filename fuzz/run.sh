#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
#   fuzz/run.sh [SECONDS_PER_TARGET] [BUILD_DIR] [RUNS]   (defaults: 60, build-fuzz)
# With RUNS, each target stops after that many inputs with a fixed random
# seed, so a short run (as in `make test`) is repeatable.
# Seeds come from the test fixtures and examples; the growing corpus and any
# crash inputs stay in BUILD_DIR (corpus/TARGET, crashes/TARGET-*). Prints one
# line per target and exits 1 when any target found a crash, leak or timeout.
# Memory: a single request over 64 MB fails (returns null) as it would on a
# machine without the memory, so the programs' own out-of-memory handling
# runs (the targets trap that exit and release what the run held); libFuzzer's
# own limits sit far above that and only catch memory that really grows.
set -uo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$here/build-fuzz}
limit=()
[[ -n ${3:-} ]] && limit=(-runs="$3" -seed=1)

if ! command -v clang++-14 >/dev/null || [[ ! -e /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a ]]; then
    sudo=
    [[ $(id -u) -eq 0 ]] || sudo=sudo
    echo "installing clang-14 and its fuzzer runtime"
    $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev || exit 1
fi
cmake -S "$here/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null || exit 1
cmake --build "$build" -j2 >/dev/null || { cmake --build "$build" -j1; exit 1; }

seeds=$build/seeds
mkdir -p "$seeds" "$build/crashes"
find "$here/tests/fixtures" "$here/examples" -name '*.cnf' -size -8k -exec cp -f {} "$seeds/" \;

status=0
for target in velmora_reader_fuzz crandelvox_reader_fuzz velmora_run_fuzz crandelvox_run_fuzz drat_check_fuzz satprep_fuzz; do
    case $target in *_run_fuzz) max_len=2048 ;; *) max_len=8192 ;; esac
    corpus=$build/corpus/$target
    mkdir -p "$corpus"
    log=$build/$target.log
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=64 \
        "$build/$target" "$corpus" "$seeds" -max_total_time="$seconds" \
        -max_len=$max_len -timeout=20 -rss_limit_mb=3072 -malloc_limit_mb=3072 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$target-" "${limit[@]}" >"$log" 2>&1
    rc=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    if [[ $rc -ne 0 ]]; then
        status=1
        echo "$target: FINDING (crash, leak or timeout) after ${runs:-?} runs; input in $build/crashes, log $log"
        grep -m3 -E 'ERROR|runtime error|abort|deadly signal' "$log" | sed 's/^/  /'
    else
        echo "$target: ${runs:-?} runs, corpus $(ls "$corpus" | wc -l) inputs, no crash"
    fi
done
exit $status
