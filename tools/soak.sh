#!/usr/bin/env bash
# The soak: the bot plays every main level in the debug build (AddressSanitizer + UBSan) at 10,
# 20 and 60 frames a second, from a fresh save each time. Fails on any sanitizer report, any
# error line in the log, any level that is not won, or a run that does not reach its end.
# Not part of ./test: it takes minutes. Usage: tools/soak.sh [fps ...]
set -uo pipefail
cd "$(dirname "$0")/.."

rates=("$@")
((${#rates[@]})) || rates=(10 20 60)
cmake --preset debug >/dev/null || exit 1
cmake --build --preset debug --target stackrun -j "$(nproc)" >/dev/null || {
    echo "soak: the debug build failed" >&2
    exit 1
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for fps in "${rates[@]}"; do
    dir=$work/$fps
    mkdir -p "$dir/data"
    start=$SECONDS
    echo "==== soak at $fps fps: started $(date +%H:%M:%S)"
    # Game time enough for every level several times over; the demo stops once all are played.
    build/debug/stackrun --headless --demo --fps "$fps" --seconds 7200 --data-dir "$dir/data" \
        --log "$dir/log" >"$dir/out" 2>"$dir/err"
    rc=$?
    problems=()
    ((rc == 0)) || problems+=("exit status $rc")
    grep -q '^DEMO DONE' "$dir/out" || problems+=("the demo did not play every level")
    grep -qE 'runtime error|AddressSanitizer|LeakSanitizer' "$dir/err" && problems+=("sanitizer report")
    grep -q '^E ' "$dir/log" && problems+=("error lines in the log")
    grep -q '; lost' "$dir/out" && problems+=("levels lost")
    won=$(grep -c '; won' "$dir/out")
    if ((${#problems[@]})); then
        failed=1
        echo "==== soak at $fps fps: FAILED after $((SECONDS - start))s: ${problems[*]}"
        grep -E '; lost' "$dir/out" | head -10
        grep -E -A8 'runtime error|AddressSanitizer|LeakSanitizer' "$dir/err" | head -40
        grep '^E ' "$dir/log" | head -10
    else
        echo "==== soak at $fps fps: ok in $((SECONDS - start))s, $won levels won"
    fi
done
exit $failed
