#!/usr/bin/env bash
# Builds the browser version into build/web (or $1) and packs what is served into its site/
# folder (tools/web-pack.py): the page, the service worker, the manifest and icons, stackrun.js,
# .wasm and .data (the content and the font) with their content hash in their names, each beside
# its .br and .gz. Incremental: only changed sources are compiled again.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/web}

# emcc's optimiser runs on node and needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs
mkdir -p "$out"
if [[ ! -f $out/CMakeCache.txt ]]; then
    # Built for size (-Os): the wasm is a third of the first visit, and the frame costs little.
    emcmake cmake -S web -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >"$out/configure.log" 2>&1 ||
        { tail -30 "$out/configure.log"; echo "web-build: configure failed" >&2; exit 1; }
fi
if ! cmake --build "$out" -j "${WEB_JOBS:-4}" >"$out/build.log" 2>&1; then
    grep -E -A8 'error|FAILED' "$out/build.log" | head -80
    echo "web-build: the build failed (log: $out/build.log)" >&2
    exit 1
fi
# Content is packed at link time: a content change must pack again.
if [[ -n $(find content -newer "$out/stackrun.data" -print -quit 2>/dev/null) ]]; then
    rm -f "$out/stackrun.js"
    cmake --build "$out" -j "${WEB_JOBS:-4}" >>"$out/build.log" 2>&1
fi
grep 'web-font: warning' "$out/build.log" >&2 || true
warnings=$(grep -c 'warning:' "$out/build.log" || true)
size() { du -k "$out/$1" | cut -f1; }
echo "web-build: $out (wasm $(size stackrun.wasm) KiB, data $(size stackrun.data) KiB, js $(size stackrun.js) KiB, $warnings warnings)"
/usr/bin/python3 tools/web-pack.py "$out" "$out/site"
