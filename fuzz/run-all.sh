#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each, from its seed corpus in fuzz/corpus/<target>/, as many
# at a time as there are cores. The seeds are only read: what a run adds goes to a scratch corpus.
# A crash leaves its input in BUILD_DIR/fuzz-artifacts/ and fails the run.
#   fuzz/run-all.sh SECONDS [BUILD_DIR]    (BUILD_DIR: build-fuzz, configured with -DCORVANE_FUZZ=ON)
set -uo pipefail
seconds=${1:?usage: fuzz/run-all.sh SECONDS [BUILD_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${2:-$root/build-fuzz}" && pwd) || exit 1
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

targets=()
for seeds in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$seeds")")
done

run_one() {
    local target=$1 binary=$build/fuzz/$1
    if [ ! -x "$binary" ]; then
        echo "missing: $binary" >"$work/$target.log"
        return 1
    fi
    mkdir -p "$work/$target.corpus"
    # The key decoder must stand floods and sequences that run on for a megabyte.
    local max_len=4096
    [ "$target" = key_decoder_fuzz ] && max_len=1048576
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "$work/$target.corpus" "$root/fuzz/corpus/$target" >"$work/$target.log" 2>&1
}

jobs=$(nproc 2>/dev/null || echo 2)
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    ( run_one "$target"; echo $? >"$work/$target.rc" ) &
done
wait

passed=0
failed=0
for target in "${targets[@]}"; do
    rc=$(cat "$work/$target.rc" 2>/dev/null || echo 1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | tail -1)
    if [ "$rc" -eq 0 ]; then
        passed=$((passed + 1))
        echo "$target: ${runs:-?} runs in ${seconds} s, nothing found"
    else
        failed=$((failed + 1))
        echo "$target: FAILED (exit $rc) after ${runs:-?} runs"
        grep -E "invariant failed|ERROR|SUMMARY|Test unit written|missing:" "$work/$target.log" | head -20 | sed 's/^/    /'
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
