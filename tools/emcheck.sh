#!/usr/bin/env bash
# Compiles every engine and game source with em++ (syntax only), so that engine/ and game/ keep
# building for the browser (clang 14, libc++ 13). engine/window holds one host per platform
# (desktop and browser), so it is left out, and game/lab is the native build's lab tool.
set -euo pipefail
cd "$(dirname "$0")/.."

export NODE_PATH=/usr/share/nodejs
flags=(-std=c++20 -DFMT_HEADER_ONLY -I. -idirafter /usr/include -idirafter /usr/include/stb -Wall -Wextra -Wpedantic
       -Wno-deprecated-experimental-coroutine -fsyntax-only)

mapfile -t files < <(find engine game -name '*.cpp' -not -path 'engine/window/*' -not -path 'game/lab/*' | sort)
if ((${#files[@]} == 0)); then
    echo "emcheck: no sources"
    exit 0
fi

# Each batch prints its diagnostics in one piece, so parallel batches don't interleave.
compile_batch() {
    local out
    # shellcheck disable=SC2086 # EMCHECK_FLAGS is a list of words
    if out=$(em++ $EMCHECK_FLAGS "$@" 2>&1); then
        [[ -z "$out" ]] || printf '%s\n' "$out"
    else
        printf '%s\n' "$out"
        return 1
    fi
}
export -f compile_batch
export EMCHECK_FLAGS="${flags[*]}"

status=0
printf '%s\0' "${files[@]}" |
    xargs -0 -n 4 -P "$(nproc)" bash -c 'compile_batch "$@"' _ || status=1
if ((status == 0)); then
    echo "emcheck: ${#files[@]} files compile with em++"
else
    echo "emcheck: em++ failed (see above)"
fi
exit $status
