#!/usr/bin/env bash
# Runs every libFuzzer target of tests/fuzz for SECONDS each (default 60), several at a time,
# seeded from content/ (models, cooked models, sounds, templates and data assets) and tests/fuzz/seeds/ (save
# files, input scripts). What a target finds goes to build/fuzz/findings/<target>/ and fails the
# run; the corpus each grows is kept in build/fuzz/corpus/<target>/ for the next run.
#   tools/fuzz.sh 600          ten minutes a target
#   tools/fuzz.sh 60 fuzz_ogg  one target
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(fuzz_glb fuzz_cooked fuzz_ogg fuzz_content fuzz_save fuzz_input)

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is not installed (tools/packages.txt lists it)"
    exit 1
fi
mkdir -p build
cmake --preset fuzz >build/fuzz-configure.log 2>&1 || { cat build/fuzz-configure.log; exit 1; }
if ! cmake --build --preset fuzz -j "${FUZZ_JOBS:-$(nproc)}" >build/fuzz/build.log 2>&1; then
    grep -E -A8 'error' build/fuzz/build.log | head -60
    exit 1
fi

seeds() {
    case $1 in
        fuzz_glb) find content -name '*.glb' ;;
        fuzz_cooked) find content -name '*.glb.cooked' ;;
        fuzz_ogg) find content -name '*.ogg'; find tests/data/sounds -name '*.ogg' ;;
        fuzz_content) find content/templates content/data -name '*.json' ;;
        fuzz_save) find tests/fuzz/seeds/save -type f ;;
        fuzz_input) find tests/fuzz/seeds/input -type f ;;
    esac
}

run_one() {
    local target=$1
    local corpus=build/fuzz/corpus/$target findings=build/fuzz/findings/$target
    mkdir -p "$corpus" "$findings"
    # The seeds are copied in: libFuzzer adds what it finds to the first corpus folder.
    seeds "$target" | while read -r f; do cp -n "$f" "$corpus/$(echo "$f" | tr / _)"; done
    local log=build/fuzz/$target.log
    # -rss_limit_mb: one input may not take more than 2 GB; -timeout: nor more than 10 s.
    if build/fuzz/tests/fuzz/$target "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1; then
        echo "fuzz: $target clean after ${seconds}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)"
        return 0
    fi
    echo "fuzz: $target FOUND A FAULT (input in $findings/, log $log):"
    grep -E -m1 -A14 '==ERROR|runtime error|ERROR: libFuzzer' "$log"
    return 1
}

# Half the cores: each target is one process.
parallel=$(($(nproc) / 2))
((parallel >= 1)) || parallel=1
rm -f build/fuzz/*.failed
for t in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= parallel)); do sleep 1; done
    { run_one "$t" || touch "build/fuzz/$t.failed"; } &
done
wait
! compgen -G 'build/fuzz/*.failed' >/dev/null
